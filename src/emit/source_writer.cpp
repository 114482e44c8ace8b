#include "emit/source_writer.h"

#include "emit/banner.h"
#include "emit/code_printer.h"

namespace {

// The accessors start on a line of their own and leave the last line open:
// the file ends without a line feed.
const char kSource[] = R"tpl($banner$
#include "$file$.h"
#include "Utils.h"

$table$
C$N$::C$N$(const TCHAR*  a_pszFilePath)
{
	m_strFilePath=a_pszFilePath;
	$reset_document$
}

$parse$
$list_accessors$
$value_accessor$)tpl";

const char kTable[] = R"tpl(static MapInt2String enum2XPath[] =
{
	$rows$
	{-1,_T("")},
};
)tpl";

const char kParse[] = R"tpl(bool C$N$::Parse()
{
	$local_document$
	if(!LoadXmlFile(m_strFilePath.c_str(),$doc$))
	{
		return false;
	}

	$lists$
	return true;
}
)tpl";

// Without the enumeration nothing else reads the document, so Parse() keeps
// it to itself; an empty line follows.
const char kLocalDocument[] = "IXMLDOMDocument2Ptr pXmlDoc;\n";

const char kListBlock[] = R"tpl(m_v$T$.clear();

$locals$
psNodeList = $doc$->selectNodes("$xpath$");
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
				$fields$
				m_v$T$.push_back(a$T$);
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

// Declared by the first list block, and used by the others too.
const char kListLocals[] = R"tpl(IXMLDOMNodeListPtr psNodeList;
long len;
long i;)tpl";

const char kField[] =
    R"tpl(a$T$.$field$=(const TCHAR*)psElement->selectSingleNode("$step$")->Gettext();
)tpl";
// A field that some record of the sample lacks reads as empty where missing.
const char kOptionalField[] = R"tpl(a$T$.$field$=GetChildText(psElement,"$step$");
)tpl";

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

const char kRow[] = R"tpl({C$N$::EmDataType::$entry$, _T("$xpath$")},
)tpl";

// Room for the whole file, so that the printer makes its buffer once. The
// hole names of a row or a field line outweigh its indentation and CR; the
// other templates, doubled for theirs, fit in kOnceRoom with the banner.
std::size_t ExpectedSize(const GeneratedNames& names) {
  const std::size_t kOnceRoom = 4096;
  const std::size_t n = names.safeParserName.size();
  std::size_t size = kOnceRoom + names.parserName.size();
  for (const GeneratedEntry& entry : names.entries)
    size += sizeof kRow + n + entry.identifier.size() + entry.xpath.size();
  for (const GeneratedList& list : names.lists) {
    size += 2 * (sizeof kListBlock + sizeof kListAccessor) + 9 * list.typeName.size() + n +
            list.xpath.size();
    for (const GeneratedField& field : list.fields)  // kField is the longer field line
      size += sizeof kField + list.typeName.size() + field.identifier.size() + field.step.size();
  }
  return size;
}

void EmitTable(CodePrinter& p, const GeneratedNames& names) {
  p.Emit({{"rows",
           [&] {
             for (const GeneratedEntry& entry : names.entries)
               p.Emit({{"entry", entry.identifier}, {"xpath", entry.xpath}}, kRow);
           }}},
         kTable);
}

void EmitListBlock(CodePrinter& p, const GeneratedList& list, bool first) {
  p.Emit({{"T", list.typeName},
          {"xpath", list.xpath},
          {"locals", first ? kListLocals : ""},
          {"fields",
           [&] {
             for (const GeneratedField& field : list.fields)
               p.Emit({{"field", field.identifier}, {"step", field.step}},
                      field.inEveryRecord ? kField : kOptionalField);
           }}},
         kListBlock);
}

void EmitParse(CodePrinter& p, const GeneratedNames& names) {
  const bool hasEnumeration = names.HasEnumeration();
  p.Emit({{"local_document", hasEnumeration ? "" : kLocalDocument},
          {"doc", hasEnumeration ? "m_pXmlDoc" : "pXmlDoc"},
          {"lists",
           [&] {
             for (const GeneratedList& list : names.lists)
               EmitListBlock(p, list, &list == &names.lists.front());
           }}},
         kParse);
}

}  // namespace

GeneratedFile SourceFile(const GeneratedNames& names) {
  const bool hasEnumeration = names.HasEnumeration();
  CodePrinter p({{"N", names.safeParserName}, {"file", names.parserName}}, ExpectedSize(names));
  p.Emit({{"banner", [&] { EmitBanner(p); }},
          {"table",
           [&] {
             if (hasEnumeration) EmitTable(p, names);
           }},
          {"reset_document", hasEnumeration ? "m_pXmlDoc = NULL;" : ""},
          {"parse", [&] { EmitParse(p, names); }},
          {"list_accessors",
           [&] {
             for (const GeneratedList& list : names.lists)
               p.Emit({{"T", list.typeName}}, kListAccessor);
           }},
          {"value_accessor",
           [&] {
             if (hasEnumeration) p.Emit(kValueAccessor);
           }}},
         kSource);
  return {names.parserName + ".cpp", p.TakeText()};
}
