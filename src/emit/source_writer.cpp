#include "emit/source_writer.h"

#include "driver/class_name.h"
#include "emit/banner.h"
#include "emit/code_printer.h"
#include "emit/output_file.h"
#include "model/generated_names.h"
#include "model/group_table.h"

namespace {

const char kIncludes[] = R"tpl(#include "$file$.h"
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
    "\t\t\t\t\ta$T$.$member$=(const TCHAR*)psElement->selectSingleNode(\"$step$\")->Gettext();\n";
// A field that some record of the sample lacks reads as empty where missing.
const char kListOptionalField[] = "\t\t\t\t\ta$T$.$member$=GetChildText(psElement,\"$step$\");\n";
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

void EmitTable(CodePrinter& printer) {
  printer.Emit(kTableHead);
  for (std::size_t i = 0; i < g_vecGroups.size(); ++i) {
    const GeneratedGroup& group = g_generatedNames.groups[i];
    if (group.isList) continue;
    const std::string groupXPath = PathText(g_vecGroups[i]);
    for (const GeneratedMember& member : group.members) {
      printer.Emit(kTableRow, {{"N", g_generatedNames.parserName},
                               {"name", member.identifier},
                               {"xpath", groupXPath + "/" + member.step}});
    }
  }
  printer.Emit(kTableTail);
}

void EmitListBlock(CodePrinter& printer, const GeneratedGroup& group, const LeafGroup& leaves,
                   const std::string& document, bool first) {
  const std::string& type = group.typeName;
  printer.Emit(kListClear, {{"T", type}});
  if (first) printer.Emit(kListLocals);
  printer.Emit(kListLoopHead, {{"doc", document}, {"xpath", PathText(leaves)}, {"T", type}});
  for (const GeneratedMember& member : group.members) {
    printer.Emit(member.inEveryRecord ? kListField : kListOptionalField,
                 {{"T", type}, {"member", member.identifier}, {"step", member.step}});
  }
  printer.Emit(kListLoopTail, {{"T", type}});
}

void EmitParse(CodePrinter& printer, bool hasTable) {
  const std::string document = hasTable ? "m_pXmlDoc" : "pXmlDoc";
  printer.Emit(kParseHead, {{"N", g_generatedNames.parserName}});
  if (!hasTable) printer.Emit(kParseLocalDocument);
  printer.Emit(kParseLoad, {{"doc", document}});
  bool first = true;
  for (std::size_t i = 0; i < g_vecGroups.size(); ++i) {
    const GeneratedGroup& group = g_generatedNames.groups[i];
    if (!group.isList) continue;
    EmitListBlock(printer, group, g_vecGroups[i], document, first);
    first = false;
  }
  printer.Emit(kParseTail);
}

}  // namespace

std::string SourceText() {
  const std::string& parser = g_generatedNames.parserName;
  const bool hasTable = g_generatedNames.hasEntries;
  CodePrinter printer;
  EmitBanner(printer);
  printer.Emit(kIncludes, {{"file", g_strClassName}});
  if (hasTable) EmitTable(printer);
  printer.Emit(kConstructorHead, {{"N", parser}});
  if (hasTable) printer.Emit(kConstructorDocument);
  printer.Emit(kConstructorTail);
  EmitParse(printer, hasTable);
  for (const GeneratedGroup& group : g_generatedNames.groups) {
    if (group.isList) printer.Emit(kListAccessor, {{"T", group.typeName}, {"N", parser}});
  }
  if (hasTable) printer.Emit(kValueAccessor, {{"N", parser}});
  return printer.Text();
}

void WriteSourceFile() { WriteOutputFile(g_strClassName + ".cpp", SourceText()); }
