// Prints what a config.xml file holds, read with the parser that the
// Makefile has tessaform generate from examples/consumer/config.xml.

#include <cstdio>

#include "ConfigParser.h"

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::printf("usage: consumer FILE.xml\n");
    return 2;
  }
  CConfigParser parser(argv[1]);
  if (!parser.Parse()) {
    std::printf("cannot read %s\n", argv[1]);
    return 1;
  }
  std::printf("name: %s\n", parser.GetXMLValueByType(CConfigParser::Name).c_str());
  std::printf("version: %s\n", parser.GetXMLValueByType(CConfigParser::Version).c_str());
  for (const Item& item : parser.GetItem()) {
    std::printf("item %s: %s\n", item.id.c_str(), item.label.c_str());
  }
  return 0;
}
