#include "emit/header_writer.h"

#include "driver/class_name.h"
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

void EmitStructs(CodePrinter& printer) {
  for (const GeneratedGroup& group : g_generatedNames.groups) {
    if (!group.isList) continue;
    printer.Emit(kStructHead, {{"T", group.typeName}});
    for (const GeneratedMember& member : group.members)
      printer.Emit(kStructMember, {{"member", member.identifier}});
    printer.Emit(kStructTail, {{"T", group.typeName}});
  }
}

void EmitEnumeration(CodePrinter& printer) {
  printer.Emit(kEnumHead);
  for (const GeneratedGroup& group : g_generatedNames.groups) {
    if (group.isList) continue;
    for (const GeneratedMember& member : group.members)
      printer.Emit(kEnumEntry, {{"name", member.identifier}});
  }
  printer.Emit(kEnumTail);
}

void EmitForEachList(CodePrinter& printer, const char* fragment) {
  for (const GeneratedGroup& group : g_generatedNames.groups) {
    if (group.isList) printer.Emit(fragment, {{"T", group.typeName}});
  }
}

}  // namespace

std::string HeaderText() {
  SettleGeneratedNames(g_strClassName);
  const bool hasEntries = g_generatedNames.hasEntries;
  CodePrinter printer;
  EmitBanner(printer);
  printer.Emit("#include \"common.h\"\n\n");
  EmitStructs(printer);
  printer.Emit(kClassHead, {{"N", g_generatedNames.parserName}});
  if (hasEntries) EmitEnumeration(printer);
  printer.Emit(kParseDeclaration);
  if (hasEntries) printer.Emit(kValueAccessorDeclaration);
  EmitForEachList(printer, kListAccessorDeclaration);
  printer.Emit(kPrivateHead);
  if (hasEntries) printer.Emit(kDocumentMember);
  EmitForEachList(printer, kListMember);
  printer.Emit(kClassTail);
  return printer.Text();
}

void WriteHeaderFile() { WriteOutputFile(g_strClassName + ".h", HeaderText()); }
