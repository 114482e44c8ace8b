#include "emit/source_writer.h"

#include "emit/banner.h"
#include "emit/code_printer.h"
#include "emit/output_file.h"
#include "model/generated_names.h"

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

void EmitTable(CodePrinter& printer, const GeneratedNames& names) {
  printer.Emit(kTableHead);
  for (const GeneratedEntry& entry : names.entries) {
    printer.Emit(kTableRow, {{"N", names.safeParserName},
                             {"name", entry.identifier},
                             {"xpath", entry.xpath}});
  }
  printer.Emit(kTableTail);
}

void EmitListBlock(CodePrinter& printer, const GeneratedList& list, const std::string& document,
                   bool first) {
  const std::string& type = list.typeName;
  printer.Emit(kListClear, {{"T", type}});
  if (first) printer.Emit(kListLocals);
  printer.Emit(kListLoopHead, {{"doc", document}, {"xpath", list.xpath}, {"T", type}});
  for (const GeneratedField& field : list.fields) {
    printer.Emit(field.inEveryRecord ? kListField : kListOptionalField,
                 {{"T", type}, {"member", field.identifier}, {"step", field.step}});
  }
  printer.Emit(kListLoopTail, {{"T", type}});
}

void EmitParse(CodePrinter& printer, const GeneratedNames& names, bool hasTable) {
  const std::string document = hasTable ? "m_pXmlDoc" : "pXmlDoc";
  printer.Emit(kParseHead, {{"N", names.safeParserName}});
  if (!hasTable) printer.Emit(kParseLocalDocument);
  printer.Emit(kParseLoad, {{"doc", document}});
  bool first = true;
  for (const GeneratedList& list : names.lists) {
    EmitListBlock(printer, list, document, first);
    first = false;
  }
  printer.Emit(kParseTail);
}

}  // namespace

std::string SourceText(const GeneratedNames& names) {
  const std::string& parser = names.safeParserName;
  const bool hasTable = !names.entries.empty();
  CodePrinter printer;
  EmitBanner(printer);
  printer.Emit(kIncludes, {{"file", names.parserName}});
  if (hasTable) EmitTable(printer, names);
  printer.Emit(kConstructorHead, {{"N", parser}});
  if (hasTable) printer.Emit(kConstructorDocument);
  printer.Emit(kConstructorTail);
  EmitParse(printer, names, hasTable);
  for (const GeneratedList& list : names.lists)
    printer.Emit(kListAccessor, {{"T", list.typeName}, {"N", parser}});
  if (hasTable) printer.Emit(kValueAccessor, {{"N", parser}});
  return printer.Text();
}

void WriteSourceFile(const GeneratedNames& names) {
  WriteOutputFile(names.parserName + ".cpp", SourceText(names));
}
