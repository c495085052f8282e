#include "SDF/Write/PageTreeLoops.h"

#include <unordered_set>
#include <vector>

#include "Common/Exception.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::SDF {

namespace {

// The /Kids array of an intermediate node, or null for a page or anything else. A node
// that cannot be loaded is left where it is: the save writes it as the file holds it, as
// it would without the walk.
Obj* KidsOf(Obj* node) {
    try {
        if (!node || (node->IsIndirect() && node->IsFree()) || !node->IsDict()) return nullptr;
        const Obj* type = node->FindObj(e_Type);
        if (type && type->IsName(e_Page)) return nullptr;
        Obj* kids = node->FindObj(e_Kids);
        return kids && kids->IsArray() ? kids : nullptr;
    } catch (const Common::Exception&) {
        return nullptr;
    }
}

} // namespace

bool BreakPageTreeLoops(Obj* pages) {
    Obj* root_kids = KidsOf(pages);
    if (!root_kids) return false;
    struct Level {
        const Obj* node;
        Obj* kids;
        size_t next;
    };
    // Nodes on the way down (a kid leading to one of them closes a loop), and nodes whose
    // walk has begun (entered once, wherever they are met again).
    const Obj* root = pages->Resolve();
    std::unordered_set<const Obj*> on_path{root};
    std::unordered_set<const Obj*> entered{root};
    std::vector<Level> path{{root, root_kids, 0}};
    bool cut = false;
    while (!path.empty()) {
        Level& level = path.back();
        if (level.next >= level.kids->Size()) {
            on_path.erase(level.node);
            path.pop_back();
            continue;
        }
        Obj* kid = level.kids->GetAt(level.next);
        // Only a node with kids can be an ancestor; pages and broken kids stay.
        Obj* kid_kids = KidsOf(kid);
        if (!kid_kids) {
            ++level.next;
            continue;
        }
        const Obj* identity = kid->Resolve();
        if (on_path.count(identity)) {
            level.kids->EraseAt(level.next);
            cut = true;
            continue;
        }
        ++level.next;
        if (!entered.insert(identity).second) continue;
        on_path.insert(identity);
        path.push_back({identity, kid_kids, 0});
    }
    return cut;
}

} // namespace plx::SDF
