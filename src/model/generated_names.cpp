#include "model/generated_names.h"

#include <unordered_map>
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

// Names, in the order the header writer settles them, as the rename counters
// of the model expect: list types in table order, then entries.
void MakeModelNames() {
  IndexTypeNames();
  IndexMemberNames();
  for (std::size_t i = 0; i < g_vecGroups.size(); ++i) {
    if (IsListGroup(g_vecGroups[i])) MakeTypeName(g_vecGroups[i], IndexOf(i));
  }
  for (std::size_t i = 0; i < g_vecGroups.size(); ++i) {
    if (IsListGroup(g_vecGroups[i])) continue;
    for (const std::string& member : g_vecGroups[i].members) {
      if (member != kComment) MakeMemberName(member, IndexOf(i));
    }
  }
}

// The names taken in one scope. A name already taken gets the smallest
// suffix _2, _3, ... that frees it.
class Scope {
 public:
  explicit Scope(std::initializer_list<std::string> taken = {}) : taken_(taken) {}

  std::string Claim(const std::string& name) {
    if (taken_.insert(name).second) return name;
    // Names are never given back, so the suffixes below the one tried last
    // stay taken: thousands of holders of one name cost no more than one.
    int& suffix = nextSuffix_.try_emplace(name, 2).first->second;
    std::string claimed;
    do {
      claimed = name + "_" + std::to_string(suffix++);
    } while (!taken_.insert(claimed).second);
    return claimed;
  }

  void Take(const std::string& name) { taken_.insert(name); }

 private:
  std::unordered_set<std::string> taken_;
  std::unordered_map<std::string, int> nextSuffix_;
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

void SettleListGroup(GeneratedGroup& settled, const LeafGroup& group, Scope& types) {
  settled.isList = true;
  settled.typeName = types.Claim(SafeIdentifier(group.typeName));
  settled.members = MembersOf(group, true);
  Scope fields{"tag" + settled.typeName};
  for (GeneratedMember& member : settled.members)
    member.identifier = fields.Claim(SafeIdentifier(*member.name));
}

}  // namespace

void SettleGeneratedNames(const std::string& parserName) {
  MakeModelNames();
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
    SettleListGroup(settled, g_vecGroups[i], types);
    for (const char* prefix : {"", "Get", "m_v"}) classNames.Take(prefix + settled.typeName);
  }
  for (std::size_t i = 0; i < g_vecGroups.size(); ++i) {
    if (IsListGroup(g_vecGroups[i])) continue;
    GeneratedGroup& settled = names.groups[i];
    settled.members = MembersOf(g_vecGroups[i], false);
    for (GeneratedMember& member : settled.members) {
      member.identifier =
          classNames.Claim(SafeIdentifier(LookupMemberName(*member.name, IndexOf(i))));
    }
    names.hasEntries = names.hasEntries || !settled.members.empty();
  }
  g_generatedNames = std::move(names);
}
