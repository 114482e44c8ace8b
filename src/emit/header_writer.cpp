#include "emit/header_writer.h"

#include "emit/banner.h"
#include "emit/code_printer.h"
#include "emit/output_file.h"
#include "model/generated_names.h"

namespace {

const char kStructHead[] = R"tpl(typedef struct tag$T$
{
)tpl";
const char kStructMember[] = "\tstring $member$;\n";
const char kStructTail[] = "}$T$;\n";

const char kClassHead[] = R"tpl(class C$N$
{
public:
	C$N$(const TCHAR*  a_pszFilePath);
	virtual ~C$N$(){}
)tpl";

const char kEnumHead[] = "\tenum EmDataType\n\t{\n";
const char kEnumEntry[] = "\t\t$name$,\n";
const char kEnumTail[] = "\t};\n";

const char kParseDeclaration[] = "\tbool Parse();\n";
const char kValueAccessorDeclaration[] = "\tstring GetXMLValueByType(EmDataType emType);\n";
const char kListAccessorDeclaration[] = "\tvector<$T$>& Get$T$();\n";

const char kPrivateHead[] = "private:\n\tstring m_strFilePath;\n";
const char kDocumentMember[] = "\tIXMLDOMDocument2Ptr m_pXmlDoc;\n";
const char kListMember[] = "\tvector<$T$> m_v$T$;\n";
const char kClassTail[] = "};\n";

void EmitStructs(CodePrinter& printer, const GeneratedNames& names) {
  for (const GeneratedList& list : names.lists) {
    printer.Emit(kStructHead, {{"T", list.typeName}});
    for (const GeneratedField& field : list.fields)
      printer.Emit(kStructMember, {{"member", field.identifier}});
    printer.Emit(kStructTail, {{"T", list.typeName}});
  }
}

void EmitEnumeration(CodePrinter& printer, const GeneratedNames& names) {
  printer.Emit(kEnumHead);
  for (const GeneratedEntry& entry : names.entries)
    printer.Emit(kEnumEntry, {{"name", entry.identifier}});
  printer.Emit(kEnumTail);
}

void EmitForEachList(CodePrinter& printer, const GeneratedNames& names, const char* fragment) {
  for (const GeneratedList& list : names.lists) printer.Emit(fragment, {{"T", list.typeName}});
}

}  // namespace

std::string HeaderText(const GeneratedNames& names) {
  const bool hasEntries = !names.entries.empty();
  CodePrinter printer;
  EmitBanner(printer);
  printer.Emit("#include \"common.h\"\n\n");
  EmitStructs(printer, names);
  printer.Emit(kClassHead, {{"N", names.safeParserName}});
  if (hasEntries) EmitEnumeration(printer, names);
  printer.Emit(kParseDeclaration);
  if (hasEntries) printer.Emit(kValueAccessorDeclaration);
  EmitForEachList(printer, names, kListAccessorDeclaration);
  printer.Emit(kPrivateHead);
  if (hasEntries) printer.Emit(kDocumentMember);
  EmitForEachList(printer, names, kListMember);
  printer.Emit(kClassTail);
  return printer.Text();
}

void WriteHeaderFile(const GeneratedNames& names) {
  WriteOutputFile(names.parserName + ".h", HeaderText(names));
}
