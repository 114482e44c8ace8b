#include "model/generated_names.h"

#include <unordered_set>

#include "model/group_table.h"
#include "model/identifiers.h"
#include "model/member_names.h"
#include "model/type_names.h"

GeneratedNames g_generatedNames;

namespace {

const char kComment[] = "#comment";
const char kCdataSection[] = "#cdata-section";

std::int32_t IndexOf(std::size_t position) { return static_cast<std::int32_t>(position); }

// The type names of the list groups, by group index, and the entry names of
// the other groups' members, made in the order that their rename counters
// expect: list types in table order, then entries.
struct ModelNames {
  std::vector<std::int32_t> renameCounts;
  std::vector<std::string> typeNames;
  MemberNames memberNames;  // counts in renameCounts

  ModelNames(const ModelNames&) = delete;
  ModelNames& operator=(const ModelNames&) = delete;
  ModelNames()
      : renameCounts(g_vecGroups.size(), 0),
        typeNames(g_vecGroups.size()),
        memberNames(g_vecGroups, renameCounts) {
    TypeNames types(renameCounts);
    for (std::size_t i = 0; i < g_vecGroups.size(); ++i) {
      if (IsListGroup(g_vecGroups[i])) typeNames[i] = types.Make(g_vecGroups[i], IndexOf(i));
    }
    for (std::size_t i = 0; i < g_vecGroups.size(); ++i) {
      if (IsListGroup(g_vecGroups[i])) continue;
      for (const std::string& member : g_vecGroups[i].members) {
        if (member != kComment) memberNames.Make(member, IndexOf(i));
      }
    }
  }
};

// The names taken in one scope. A name already taken gets the smallest
// suffix _2, _3, ... that frees it.
class Scope {
 public:
  explicit Scope(std::initializer_list<std::string> taken = {}) : taken_(taken) {}

  std::string Claim(const std::string& name) {
    std::string claimed = name;
    for (int suffix = 2; !taken_.insert(claimed).second; ++suffix)
      claimed = name + "_" + std::to_string(suffix);
    return claimed;
  }

  void Take(const std::string& name) { taken_.insert(name); }

 private:
  std::unordered_set<std::string> taken_;
};

std::vector<GeneratedMember> MembersOf(const LeafGroup& group, bool isList) {
  std::vector<GeneratedMember> members;
  for (const std::string& member : group.members) {
    if (member == kComment) continue;
    members.push_back({&member, std::string(), member == kCdataSection ? "text()" : member,
                       isList && EveryRecordHolds(group, member)});
  }
  return members;
}

void SettleListGroup(GeneratedGroup& settled, const LeafGroup& group, const std::string& typeName,
                     Scope& types) {
  settled.isList = true;
  settled.typeName = types.Claim(SafeIdentifier(typeName));
  settled.members = MembersOf(group, true);
  Scope fields{"tag" + settled.typeName};
  for (GeneratedMember& member : settled.members)
    member.identifier = fields.Claim(SafeIdentifier(*member.name));
}

}  // namespace

void SettleGeneratedNames(const std::string& parserName) {
  const ModelNames model;
  GeneratedNames names;
  names.parserName = SafeIdentifier(parserName);
  const std::string className = "C" + names.parserName;
  names.groups.resize(g_vecGroups.size());
  // A type that a member function of the class hides would not compile.
  Scope types{className, "Parse"};
  Scope classNames{className, "Parse", "GetXMLValueByType", "EmDataType", "m_strFilePath",
                   "m_pXmlDoc"};
  for (std::size_t i = 0; i < g_vecGroups.size(); ++i) {
    if (!IsListGroup(g_vecGroups[i])) continue;
    GeneratedGroup& settled = names.groups[i];
    SettleListGroup(settled, g_vecGroups[i], model.typeNames[i], types);
    for (const char* prefix : {"", "Get", "m_v"}) classNames.Take(prefix + settled.typeName);
  }
  for (std::size_t i = 0; i < g_vecGroups.size(); ++i) {
    if (IsListGroup(g_vecGroups[i])) continue;
    GeneratedGroup& settled = names.groups[i];
    settled.members = MembersOf(g_vecGroups[i], false);
    for (GeneratedMember& member : settled.members) {
      member.identifier =
          classNames.Claim(SafeIdentifier(model.memberNames.Lookup(*member.name, IndexOf(i))));
    }
    names.hasEntries = names.hasEntries || !settled.members.empty();
  }
  g_generatedNames = std::move(names);
}
