#include "emit/header_writer.h"

#include "driver/class_name.h"
#include "emit/banner.h"
#include "emit/code_printer.h"
#include "emit/output_file.h"
#include "model/group_table.h"
#include "model/member_names.h"
#include "model/type_names.h"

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

std::int32_t IndexOf(std::size_t position) { return static_cast<std::int32_t>(position); }

// Names each list group just before its struct is written.
void NameAndEmitStructs(CodePrinter& printer) {
  for (std::size_t i = 0; i < g_vecGroups.size(); ++i) {
    LeafGroup& group = g_vecGroups[i];
    if (!IsListGroup(group)) continue;
    MakeTypeName(group, IndexOf(i));
    printer.Emit(kStructHead, {{"T", group.typeName}});
    for (const std::string& member : group.members) {
      printer.Emit(kStructMember, {{"member", member}});
    }
    printer.Emit(kStructTail, {{"T", group.typeName}});
  }
}

// All members are named before any name is read: a later clash can rename
// a member named earlier.
void NameMembers() {
  for (std::size_t i = 0; i < g_vecGroups.size(); ++i) {
    if (IsListGroup(g_vecGroups[i])) continue;
    for (const std::string& member : g_vecGroups[i].members) MakeMemberName(member, IndexOf(i));
  }
}

// Returns whether there was a non-list group, and so an enumeration.
bool EmitEnumeration(CodePrinter& printer) {
  bool hasEnumeration = false;
  for (std::size_t i = 0; i < g_vecGroups.size(); ++i) {
    if (IsListGroup(g_vecGroups[i])) continue;
    if (!hasEnumeration) printer.Emit(kEnumHead);
    hasEnumeration = true;
    for (const std::string& member : g_vecGroups[i].members) {
      printer.Emit(kEnumEntry, {{"name", LookupMemberName(member, IndexOf(i))}});
    }
  }
  if (hasEnumeration) printer.Emit(kEnumTail);
  return hasEnumeration;
}

void EmitForEachList(CodePrinter& printer, const char* fragment) {
  for (const LeafGroup& group : g_vecGroups) {
    if (IsListGroup(group)) printer.Emit(fragment, {{"T", group.typeName}});
  }
}

}  // namespace

std::string HeaderText() {
  IndexTypeNames();
  IndexMemberNames();
  CodePrinter printer;
  EmitBanner(printer);
  printer.Emit("#include \"common.h\"\n\n");
  NameAndEmitStructs(printer);
  printer.Emit(kClassHead, {{"N", g_strClassName}});
  NameMembers();
  const bool hasEnumeration = EmitEnumeration(printer);
  printer.Emit(kParseDeclaration);
  if (hasEnumeration) printer.Emit(kValueAccessorDeclaration);
  EmitForEachList(printer, kListAccessorDeclaration);
  printer.Emit(kPrivateHead);
  if (hasEnumeration) printer.Emit(kDocumentMember);
  EmitForEachList(printer, kListMember);
  printer.Emit(kClassTail);
  return printer.Text();
}

void WriteHeaderFile() { WriteOutputFile(g_strClassName + ".h", HeaderText()); }
