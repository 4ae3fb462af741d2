/*
 * Converts an object tree between JSON, PrefabNode values and live game objects. FromJson checks
 * and reads a tree and ToJson writes one; Snapshot copies a live object into nodes and Build makes
 * live objects from them. Prefab::Instantiate wraps Build: it collects the prefab's siblings,
 * offers them by name through a ComponentContext, and builds from m_Root, which stays unchanged,
 * so one prefab can be instantiated repeatedly. Build depends on order: the root is switched off
 * first, then components and children are added, and the stored active flag is applied last.
 */
#include "engine/assets/Prefab.h"

#include "engine/assets/BundleReader.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/JsonChecks.h"
#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {

using nlohmann::json;

// Demands exactly n numbers. On failure the first elements of out may already be written: [1, "a",
// 3] stores 1 and then returns false. Callers therefore read into a local array and assign the
// node's field only on success.
bool ReadFloats(const json& v, float* out, std::size_t n) {
    if (!v.is_array() || v.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!v[i].is_number()) return false;
        out[i] = v[i].get<float>();
    }
    return true;
}

// Adds components in the order of the list, each with its stored fields; ctx is what their asset
// references are resolved through.
void BuildComponents(GameObject& go, const PrefabNode& node, const ComponentContext& ctx) {
    for (const PrefabComponent& c : node.components) ComponentRegistry::Add(go, c.type, c.fields, ctx);
}

// Builds depth first: each child gets its state and components before its own children. Children
// are created in list order, directly under go.
void BuildChildren(GameObject& go, const PrefabNode& node, const ComponentContext& ctx) {
    for (const PrefabNode& child : node.children) {
        GameObject* c = GameObject::Create(child.name, &go);
        c->SetActive(child.active);  // the root is still inactive, so nothing wakes yet
        c->SetLayer(child.layer);
        c->SetTag(child.tag);
        Transform* t = c->GetTransform();
        t->SetLocalPosition(child.position);
        t->SetLocalRotation(child.rotation);
        t->SetLocalScale(child.scale);
        BuildComponents(*c, child, ctx);
        // Adding components can end the child's life; its subtree is then skipped and the loop
        // goes on with the next sibling.
        if (!c->IsAlive()) continue;
        BuildChildren(*c, child, ctx);
    }
}

}  // namespace

// Counts this node too, so a leaf gives 1 and a root with two leaves gives 1 + 1 + 1 = 3.
std::size_t PrefabNode::NodeCount() const {
    std::size_t n = 1;
    for (auto& c : children) n += c.NodeCount();
    return n;
}

// Uses the same keys and element order that FromJsonAt reads, with the quaternion as x, y, z, w,
// so the two must be changed together.
json PrefabNode::ToJson() const {
    json j;
    j["name"] = name;
    j["active"] = active;
    j["layer"] = layer;
    j["tag"] = tag;
    j["position"] = {position.x, position.y, position.z};
    j["rotation"] = {rotation.x, rotation.y, rotation.z, rotation.w};
    j["scale"] = {scale.x, scale.y, scale.z};
    // Starting from json::array() makes an empty list come out as [] and not as null, which
    // FromJsonAt would refuse.
    json comps = json::array();
    for (auto& c : components) comps.push_back({{"type", c.type}, {"fields", c.fields}});
    j["components"] = std::move(comps);
    json kids = json::array();
    for (auto& c : children) kids.push_back(c.ToJson());
    j["children"] = std::move(kids);
    return j;
}

// The root counts as level 1, so a tree of exactly MaxDepth levels is accepted and one level more
// is refused.
bool PrefabNode::FromJson(const json& v, PrefabNode& out, std::string& error, const std::string& where) {
    return FromJsonAt(v, out, error, where, 1);
}

// Only the name is required: an absent key keeps the default of PrefabNode, and unknown keys are
// ignored. The first fault ends the whole read. By then out may be partly filled, so callers must
// use it only when the result is true.
bool PrefabNode::FromJsonAt(const json& v, PrefabNode& out, std::string& error, const std::string& where,
                            std::size_t level) {
    if (level > MaxDepth) {
        error = TooDeep;
        return false;
    }
    if (!v.is_object()) {
        error = (where.empty() ? std::string("node") : where) + ": a node must be an object";
        return false;
    }
    auto name = v.find("name");
    if (name == v.end() || !name->is_string()) {
        error = (where.empty() ? std::string("node") : where) + ": name must be a text";
        return false;
    }
    // Clears whatever the caller's node held, so absent keys get defaults and not old values. A
    // failure before this point leaves out untouched.
    out = PrefabNode{};
    out.name = name->get<std::string>();
    // The path grows by one name per level: a root "root" with a child "arm" reports faults in the
    // child as "root/arm: ...".
    const std::string here = where.empty() ? out.name : where + "/" + out.name;
    auto fail = [&](const std::string& what) {
        error = here + ": " + what;
        return false;
    };
    if (auto it = v.find("active"); it != v.end()) {
        if (!it->is_boolean()) return fail("active must be true or false");
        out.active = it->get<bool>();
    }
    if (auto it = v.find("layer"); it != v.end()) {
        const auto layer = jsonchecks::Integer<int>(*it, 0, 31);
        if (!layer) return fail("layer must be 0..31");
        out.layer = *layer;
    }
    if (auto it = v.find("tag"); it != v.end()) {
        if (!it->is_string()) return fail("tag must be a text");
        out.tag = it->get<std::string>();
    }
    if (auto it = v.find("position"); it != v.end()) {
        float f[3];
        if (!ReadFloats(*it, f, 3)) return fail("position must be [x, y, z]");
        out.position = {f[0], f[1], f[2]};
    }
    if (auto it = v.find("rotation"); it != v.end()) {
        float f[4];
        if (!ReadFloats(*it, f, 4)) return fail("rotation must be a quaternion [x, y, z, w]");
        out.rotation = {f[0], f[1], f[2], f[3]};
    }
    if (auto it = v.find("scale"); it != v.end()) {
        float f[3];
        if (!ReadFloats(*it, f, 3)) return fail("scale must be [x, y, z]");
        out.scale = {f[0], f[1], f[2]};
    }
    if (auto it = v.find("components"); it != v.end()) {
        if (!it->is_array()) return fail("components must be a list");
        for (const json& c : *it) {
            // The lookup is made only on an object; an empty type name is refused just like a
            // missing one.
            auto type = c.is_object() ? c.find("type") : c.end();
            if (!c.is_object() || type == c.end() || !type->is_string() || type->get<std::string>().empty())
                return fail("every component needs a type name");
            PrefabComponent pc;
            pc.type = type->get<std::string>();
            // Null fields count as absent and leave the empty object in place. Other keys are
            // stricter: a null "active", for example, is an error.
            if (auto f = c.find("fields"); f != c.end() && !f->is_null()) {
                if (!f->is_object()) return fail("fields of component " + pc.type + " must be an object");
                if (!jsonchecks::DepthAtMost(*f, BundleReader::MaxValueDepth)) {
                    error = TooDeep;
                    return false;
                }
                pc.fields = *f;
            }
            out.components.push_back(std::move(pc));
        }
    }
    if (auto it = v.find("children"); it != v.end()) {
        if (!it->is_array()) return fail("children must be a list");
        for (const json& c : *it) {
            PrefabNode child;
            // The child has already put its full path in the error, so it is passed up without
            // another prefix.
            if (!FromJsonAt(c, child, error, here, level + 1)) return false;
            out.children.push_back(std::move(child));
        }
    }
    return true;
}

// Recurses through the live children and reads only local transform values, so the copy does not
// depend on where the object stands in its scene.
PrefabNode PrefabNode::Snapshot(const GameObject& go) {
    PrefabNode node;
    node.name = go.GetName();
    node.active = go.ActiveSelf();
    node.layer = go.GetLayer();
    node.tag = go.GetTag();
    Transform* t = go.GetTransform();
    node.position = t->localPosition();
    node.rotation = t->localRotation();
    node.scale = t->localScale();
    for (Component* c : go.GetAllComponents()) {
        // The transform is left out because its state is already in position, rotation and scale,
        // and Build finds one on each new object.
        if (c == t || !c->IsAlive()) continue;
        // An inert component carries its own type name and fields, so it is copied without looking
        // for a writer.
        if (const auto* inert = c->As<InertComponent>()) {
            node.components.push_back({inert->typeName, inert->fields});
            continue;
        }
        const ComponentRegistry::Entry* entry = ComponentRegistry::FindFor(*c);
        if (!entry || !entry->writer) {
            Engine::LogError("Instantiate: a component of '" + go.GetName() +
                             "' has no registered field writer and is not copied");
            continue;
        }
        json fields;
        Engine::Guard("Writing the fields of component '" + entry->typeName + "'", &go,
                      [&] { fields = entry->writer(*c); });
        // If the writer did not finish, fields is still null; an empty object replaces it, and the
        // component is kept without field values.
        if (!fields.is_object()) fields = json::object();
        node.components.push_back({entry->typeName, std::move(fields)});
    }
    for (int i = 0; i < t->childCount(); ++i) {
        GameObject* child = t->GetChild(i)->GetGameObject();
        if (child && child->IsAlive()) node.children.push_back(Snapshot(*child));
    }
    return node;
}

GameObject* PrefabNode::Build(Transform* parent, const ComponentContext& ctx, const Vector3* pos,
                              const Quaternion* rot) const {
    GameObject* parentGo = parent ? parent->GetGameObject() : nullptr;
    GameObject* go = GameObject::Create(name, parentGo);
    // Code run while components are added or the tree is activated may destroy the object, so the
    // later steps test ref and do not rely on go.
    Ref<GameObject> ref(go);
    go->SetActive(false);
    go->SetLayer(layer);
    go->SetTag(tag);
    Transform* t = go->GetTransform();
    t->SetLocalPosition(position);
    t->SetLocalRotation(rotation);
    t->SetLocalScale(scale);
    // Applied after the stored local values so that they win, and through SetPosition and
    // SetRotation, not the local setters used above.
    if (pos) t->SetPosition(*pos);
    if (rot) t->SetRotation(*rot);
    BuildComponents(*go, *this, ctx);
    if (ref) BuildChildren(*go, *this, ctx);
    // Comes last: until here the inactive root keeps its descendants from waking, even those whose
    // own flag is already true.
    if (ref) go->SetActive(active);
    return ref.Get();
}

GameObject* Prefab::Instantiate(Transform* parent, const Vector3* position, const Quaternion* rotation) const {
    if (!IsAlive()) return nullptr;
    // Locking the weak references keeps the siblings alive for the whole build; expired ones are
    // dropped. The lambda below captures this vector by reference, so it must outlive ctx.
    std::vector<std::shared_ptr<Asset>> siblings;
    for (auto& w : m_Siblings)
        if (auto a = w.lock()) siblings.push_back(std::move(a));
    ComponentContext ctx([&siblings](std::string_view name) -> std::shared_ptr<Asset> {
        for (auto& a : siblings)
            if (a->IsAlive() && a->GetName() == name) return a;
        return nullptr;
    });
    return m_Root.Build(parent, ctx, position, rotation);
}

// The copy keeps the sibling list, so its asset references are looked up among the same objects.
std::shared_ptr<Asset> Prefab::CloneAsset() const {
    auto copy = std::make_shared<Prefab>(GetName(), m_Root);
    copy->m_Siblings = m_Siblings;
    return copy;
}

// An estimate by node count alone: the text, component fields and other heap memory that nodes own
// are not added.
std::int64_t Prefab::PayloadSize() const { return static_cast<std::int64_t>(m_Root.NodeCount() * sizeof(PrefabNode)); }

}  // namespace engine
