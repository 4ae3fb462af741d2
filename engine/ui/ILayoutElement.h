#pragma once
// What a component on a UI object says about the size it wants. Negative values mean "no
// opinion": the layout then asks the object's other elements. Among elements with an opinion
// the highest priority wins; at equal priority the largest value wins.

namespace engine {

class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual float minWidth() const { return -1; }
    virtual float preferredWidth() const { return -1; }
    virtual float flexibleWidth() const { return -1; }
    virtual float minHeight() const { return -1; }
    virtual float preferredHeight() const { return -1; }
    virtual float flexibleHeight() const { return -1; }
    virtual int layoutPriority() const { return 0; }

    // Whether the settings behind the sizes above changed since the last call. The canvas update
    // asks the elements its layouts read, so that fields written directly reach the next layout;
    // an element that cannot tell says yes.
    virtual bool LayoutInputsChanged() { return true; }
};

}  // namespace engine
