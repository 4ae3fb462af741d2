#pragma once
// Registers the canvas UI components with the component type registry, so that bundles carry
// them and Instantiate copies them. Registration happens by itself at start-up whenever this
// layer is linked in; calling it again does no harm. The render (Camera) and animation types
// register in their own layers.
//
// Type names are the class names ("RectTransform", "Image", "ScrollRect", ...). Fields are the
// members of the same names (vectors [x, y], colours [r, g, b, a], rectangles [x, y, w, h],
// enumerations as numbers, assets as {"$ref": name}, other components as object paths relative
// to the component's object, see ObjectPath); every behaviour also has "enabled".

namespace engine {

void RegisterUIComponentTypes();

}  // namespace engine
