#include "emit/source_writer.h"

#include "driver/class_name.h"
#include "emit/banner.h"
#include "emit/code_printer.h"
#include "emit/output_file.h"
#include "model/group_table.h"
#include "model/member_names.h"
#include "model/type_names.h"

namespace {

const char kIncludes[] = R"tpl(#include "$N$.h"
#include "Utils.h"

)tpl";

const char kTableHead[] = "static MapInt2String enum2XPath[] =\n{\n";
const char kTableRow[] = "\t{C$N$::EmDataType::$name$, _T(\"$xpath$\")},\n";
const char kTableTail[] = "\t{-1,_T(\"\")},\n};\n";

const char kConstructorHead[] = R"tpl(C$N$::C$N$(const TCHAR*  a_pszFilePath)
{
	m_strFilePath=a_pszFilePath;
)tpl";
const char kConstructorDocument[] = "\tm_pXmlDoc = NULL;\n";
const char kConstructorTail[] = "}\n\n";

const char kParseHead[] = "bool C$N$::Parse()\n{\n";
const char kParseLocalDocument[] = "\tIXMLDOMDocument2Ptr pXmlDoc;\n\n";
const char kParseLoad[] = R"tpl(	if(!LoadXmlFile(m_strFilePath.c_str(),$doc$))
	{
		return false;
	}

)tpl";

const char kListClear[] = "\tm_v$T$.clear();\n\n";
const char kListLocals[] = "\tIXMLDOMNodeListPtr psNodeList;\n\tlong len;\n\tlong i;\n";
const char kListLoopHead[] = R"tpl(	psNodeList = $doc$->selectNodes("$xpath$");
	if (psNodeList == NULL)
		return false;

	len = psNodeList->length;
	for (i = 0; i< len; i++)
	{
		IXMLDOMNodePtr psNode = psNodeList->item[i];

		if (psNode != NULL)
		{
			IXMLDOMElementPtr psElement = psNode;
			if (psElement != NULL)
			{
				try
				{
					$T$ a$T$;
)tpl";
const char kListField[] =
    "\t\t\t\t\ta$T$.$member$=(const TCHAR*)psElement->selectSingleNode(\"$member$\")->Gettext();\n";
const char kListLoopTail[] = R"tpl(					m_v$T$.push_back(a$T$);
				}
				catch(...)
				{
					m_v$T$.clear();

					return false;
				}
			}
		}
	}
)tpl";
const char kParseTail[] = "\treturn true;\n}\n";

const char kListAccessor[] = R"tpl(
vector<$T$>& C$N$::Get$T$()
{
	return m_v$T$;
})tpl";

const char kValueAccessor[] = R"tpl(
string C$N$::GetXMLValueByType(EmDataType emType)
{
	if(m_pXmlDoc == NULL)
		return "";
	string strXPath = GetStringByInt(enum2XPath,emType);
	if(strXPath.empty())
		return "";
	try
	{
		IXMLDOMNodePtr psNode = m_pXmlDoc->selectSingleNode( strXPath.c_str() );
		if ( m_pXmlDoc == NULL )
			return "";
		return ( const TCHAR* )psNode->text;
	}
	catch( ... )
	{
		return "";
	}
})tpl";

std::int32_t IndexOf(std::size_t position) { return static_cast<std::int32_t>(position); }

// Returns whether there was a non-list group, and so a table.
bool EmitTable(CodePrinter& printer) {
  bool hasTable = false;
  for (std::size_t i = 0; i < g_vecGroups.size(); ++i) {
    const LeafGroup& group = g_vecGroups[i];
    if (IsListGroup(group)) continue;
    if (!hasTable) printer.Emit(kTableHead);
    hasTable = true;
    const std::string groupXPath = PathText(group);
    for (const std::string& member : group.members) {
      printer.Emit(kTableRow, {{"N", g_strClassName},
                               {"name", LookupMemberName(member, IndexOf(i))},
                               {"xpath", groupXPath + "/" + member}});
    }
  }
  if (hasTable) printer.Emit(kTableTail);
  return hasTable;
}

void EmitListBlock(CodePrinter& printer, const LeafGroup& group, const std::string& document,
                   bool first) {
  const std::string& type = group.typeName;
  printer.Emit(kListClear, {{"T", type}});
  if (first) printer.Emit(kListLocals);
  printer.Emit(kListLoopHead, {{"doc", document}, {"xpath", PathText(group)}, {"T", type}});
  for (const std::string& member : group.members) {
    printer.Emit(kListField, {{"T", type}, {"member", member}});
  }
  printer.Emit(kListLoopTail, {{"T", type}});
}

void EmitParse(CodePrinter& printer, bool hasTable) {
  const std::string document = hasTable ? "m_pXmlDoc" : "pXmlDoc";
  printer.Emit(kParseHead, {{"N", g_strClassName}});
  if (!hasTable) printer.Emit(kParseLocalDocument);
  printer.Emit(kParseLoad, {{"doc", document}});
  bool first = true;
  for (const LeafGroup& group : g_vecGroups) {
    if (!IsListGroup(group)) continue;
    EmitListBlock(printer, group, document, first);
    first = false;
  }
  printer.Emit(kParseTail);
}

}  // namespace

std::string SourceText() {
  CodePrinter printer;
  EmitBanner(printer);
  printer.Emit(kIncludes, {{"N", g_strClassName}});
  const bool hasTable = EmitTable(printer);
  printer.Emit(kConstructorHead, {{"N", g_strClassName}});
  if (hasTable) printer.Emit(kConstructorDocument);
  printer.Emit(kConstructorTail);
  EmitParse(printer, hasTable);
  for (const LeafGroup& group : g_vecGroups) {
    if (IsListGroup(group))
      printer.Emit(kListAccessor, {{"T", group.typeName}, {"N", g_strClassName}});
  }
  if (hasTable) printer.Emit(kValueAccessor, {{"N", g_strClassName}});
  return printer.Text();
}

void WriteSourceFile() { WriteOutputFile(g_strClassName + ".cpp", SourceText()); }
