#pragma once
// A dialog's table of named nodes: rect transforms listed under names, so that look-ups by
// name or by position skip the search of the tree. The name table is built on the first
// look-up by name; when a name is listed twice the first entry wins. A name is cut at its
// first NUL character before it is looked up.
//
// Serialised form: {"comps": [{"name": "title", "path": "title"}, ...]}, each path relative
// to the table's object (see engine::ObjectPath).

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/ObjectPath.h"
#include "engine/ui/RectTransform.h"

class UICompTable : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UICompTable";
    static void RegisterType();

    struct Entry {
        std::string name;
        engine::ObjectPathRef<engine::RectTransform> comp;
    };

    // The rect transform listed under the name, or null.
    engine::RectTransform* GetCompByName(std::string_view name);
    // The entry at the index; null outside the table.
    engine::RectTransform* GetCompByIndex(int index);

    void Add(std::string name, engine::RectTransform* comp);
    void AddPath(std::string name, std::string path);
    const std::vector<Entry>& Entries() const { return m_comps; }

private:
    std::vector<Entry> m_comps;
    std::unordered_map<std::string, std::size_t> m_byName;
    bool m_built = false;
};
