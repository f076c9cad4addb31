// Field tables of texts, buttons, toggles, sliders, scroll views, layout groups and canvases (see
// ui_fields.cpp for the reading rules).
#include "engine/scene_object.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_fields_internal.h"
#include "engine/ui/ui_format.h"

namespace eng::uifields {
namespace {

// --- text, buttons, toggles, sliders ---

void RegisterText() {
  auto text = RegisterComponent<UiText>("Text");
  text.Property("text", &UiText::Text, &UiText::SetText);
  // The accepted sizes are 1 to 1000, both included: 1000 passes, while 1001 and 0 each get their
  // own message.
  Checked<UiText, int>(
      text, "size", [](const UiText& rText) { return rText.FontSize(); },
      [](const UiText&, int rSize) -> Problem {
        // Each size on screen gets its own glyph atlas; a glyph taller than half the 1920 reference
        // height is no caption, and past the atlas it could not be drawn at all.
        constexpr int kMaxFontSize = 1000;
        if (rSize > kMaxFontSize) return "font size " + std::to_string(rSize) + " must be at most " + std::to_string(kMaxFontSize);
        if (rSize >= 1) return std::nullopt;
        return "font size " + std::to_string(rSize) + " must be at least 1";
      },
      [](UiText& rText, int rSize) { rText.SetFontSize(rSize); });
  text.Property("color", &UiText::Color, &UiText::SetColor, kColor);
  text.Property("alignment", &UiText::Alignment, &UiText::SetAlignment);
  text.Property("font", &UiText::Font, &UiText::SetFont);
  text.Property("raycastTarget", &UiText::RaycastTarget, &UiText::SetRaycastTarget);
}

// "onClick": [{"target": "/Path/From/Root", "component": "ViewBeginPanel", "handler": "OnClickStartBtn"}]
bool ReadClickBindings(UiButton& rButton, const Json& rValue, FieldReader& rReader) {
  // Entries are read and bound one at a time, in array order, which is also the order they run in
  // on a click. The first bad entry ends the read with false, and the bindings added before it
  // stay on the button. An empty array is valid and adds nothing.
  if (!rValue.is_array()) return rReader.Fail("expected an array of click bindings, got " + std::string(JsonKindName(rValue)));
  for (size_t i = 0; i < rValue.size(); ++i) {
    // Held for the whole pass, so that a failure anywhere in this entry is reported under its
    // index.
    auto scope = rReader.Enter(i);
    SceneObject* target = nullptr;
    std::string component;
    std::string handler;
    // The callback judges each key by itself. Whether the keys fit together is checked after the
    // block, when all of them have been seen, so the result does not depend on their order.
    const bool read = ReadBlock(rValue[i], "a click binding", {"target", "component", "handler"}, rReader, [&](const std::string& rKey, const Json& rField) {
      std::string text;
      if (!FieldCodec<std::string>::Read(rField, text, rReader)) return false;
      if (rKey == "target") {
        target = rReader.ResolvePath(text);
        return target != nullptr;
      }
      if (rKey == "component") {
        // Checked apart from the handler lookup below, so that a misspelt component type is told
        // from a type that lacks the handler.
        if (FindComponentType(text) == nullptr) return rReader.Fail("unknown component type '" + text + "'");
        component = std::move(text);
        return true;
      }
      // Of the three keys listed for the block, only "handler" gets this far.
      handler = std::move(text);
      return true;
    });
    if (!read) return false;
    // A key that was left out leaves its variable null or empty, and so does a handler given as an
    // empty string; both end here.
    if (target == nullptr || component.empty() || handler.empty()) return rReader.Fail("a click binding needs \"target\", \"component\" and \"handler\"");
    // AddClickBinding makes the same lookup but would only log an error and return false. Asking
    // first turns a bad name into a load failure at its place in the document, and is why the
    // result of the call below can be ignored.
    if (FindHandler(component, handler) == nullptr) {
      // Moves the reported place from the entry to its "handler" key; it has to stay alive until
      // Fail has run.
      auto handlerScope = rReader.Enter("handler");
      return rReader.Fail("component type '" + component + "' has no click handler '" + handler + "'");
    }
    rButton.AddClickBinding(target, component, handler);
  }
  return true;
}

// Rebuilds the bindings on the clone in their original order, adding to whatever rTo already
// holds. The target goes through the clone map, while the component and handler names are carried
// over unchanged and AddClickBinding looks up the handler entry again.
void CopyClickBindings(const UiButton& rFrom, UiButton& rTo, const CloneMap& rMap) {
  for (const UiClickBinding& binding : rFrom.ClickBindings()) rTo.AddClickBinding(rMap.Remap(binding.target), binding.component, binding.handler);
}

}  // namespace

// The order of the calls for one component is not the order its fields are read in: a document's
// keys arrive sorted by name. A field that relies on another needs a name that sorts after it, as
// the slider's "value" does with "range".
void RegisterControls() {
  RegisterText();

  auto button = RegisterComponent<UiButton>("Button");
  button.Property("interactable", &UiButton::Interactable, &UiButton::SetInteractable);
  button.Custom("onClick", ReadClickBindings, CopyClickBindings);
  button.Property("pressFeedback", &UiButton::PressFeedback, &UiButton::SetPressFeedback);
  button.Property("clickSound", &UiButton::ClickSound, &UiButton::SetClickSound);

  auto toggle = RegisterComponent<UiToggle>("Toggle");
  // SetIsOn takes a second argument, so a lambda stands in for the plain setter and fixes it at
  // false.
  toggle.Property("isOn", &UiToggle::IsOn, [](UiToggle& rToggle, bool rOn) { rToggle.SetIsOn(rOn, false); });
  toggle.Property("interactable", &UiToggle::Interactable, &UiToggle::SetInteractable);
  toggle.Property("clickSound", &UiToggle::ClickSound, &UiToggle::SetClickSound);
  // The field is a Ref while the toggle works with a plain pointer, so both directions convert.
  // The "fill", "handle" and "content" fields below follow the same pattern, and a Ref whose
  // target is gone passes on null.
  toggle.Property(
      "mark", [](const UiToggle& rToggle) { return Ref<SceneObject>(rToggle.Mark()); },
      [](UiToggle& rToggle, const Ref<SceneObject>& rMark) { rToggle.SetMark(rMark.Get()); });

  auto slider = RegisterComponent<UiSlider>("Slider");
  // Both ends travel as one vector, x the minimum and y the maximum, so they are checked and set
  // together. With separate fields, going from 0..1 to 5..10 would pass through the invalid range
  // 5..1.
  Checked<UiSlider, glm::vec2>(
      slider, "range", [](const UiSlider& rSlider) { return glm::vec2(rSlider.Min(), rSlider.Max()); },
      [](const UiSlider&, glm::vec2 rRange) { return UiSlider::CheckRange(rRange.x, rRange.y); },
      [](UiSlider& rSlider, glm::vec2 rRange) { rSlider.SetRange(rRange.x, rRange.y); });
  // "range" sorts before "value", so the value is clamped into the document's range.
  Checked<UiSlider, float>(
      slider, "value", [](const UiSlider& rSlider) { return rSlider.Value(); },
      [](const UiSlider& rSlider, float rValue) -> Problem {
        // Both ends are allowed: in a range of 0..10 the value 10 passes and 10.5 is refused. NaN
        // fails both comparisons and is refused as well. If the document gives no "range", the
        // slider's current one applies.
        if (rValue >= rSlider.Min() && rValue <= rSlider.Max()) return std::nullopt;
        return "value " + FormatNumber(rValue) + " lies outside the range " + FormatNumber(rSlider.Min()) + ".." + FormatNumber(rSlider.Max());
      },
      [](UiSlider& rSlider, float rValue) { rSlider.SetValue(rValue, false); });
  slider.Property("direction", &UiSlider::Direction, &UiSlider::SetDirection);
  slider.Property(
      "fill", [](const UiSlider& rSlider) { return Ref<UiRect>(rSlider.Fill()); },
      [](UiSlider& rSlider, const Ref<UiRect>& rFill) { rSlider.SetFill(rFill.Get()); });
  slider.Property(
      "handle", [](const UiSlider& rSlider) { return Ref<UiRect>(rSlider.Handle()); },
      [](UiSlider& rSlider, const Ref<UiRect>& rHandle) { rSlider.SetHandle(rHandle.Get()); });

  auto scroll = RegisterComponent<UiScrollView>("ScrollView");
  scroll.Property(
      "content", [](const UiScrollView& rView) { return Ref<UiRect>(rView.Content()); },
      [](UiScrollView& rView, const Ref<UiRect>& rContent) { rView.SetContent(rContent.Get()); });
  scroll.Property("horizontal", &UiScrollView::Horizontal, &UiScrollView::SetHorizontal);
  scroll.Property("vertical", &UiScrollView::Vertical, &UiScrollView::SetVertical);
}

// --- layout groups and the canvas ---

namespace {

// Adds the fields that the row and the grid share. T is the concrete layout type, since the
// builder and its accessors are typed on it; it must offer Padding, SetPadding, ChildAlignment and
// SetChildAlignment.
template <class T>
void LayoutFields(ComponentTypeBuilder<T>& rBuilder) {
  Checked<T, UiPadding>(
      rBuilder, "padding", [](const T& rGroup) { return rGroup.Padding(); },
      [](const T&, const UiPadding& rPadding) { return UiLayoutGroup::CheckPadding(rPadding); },
      [](T& rGroup, const UiPadding& rPadding) { rGroup.SetPadding(rPadding); });
  rBuilder.Property("alignment", &T::ChildAlignment, &T::SetChildAlignment);
}

}  // namespace

void RegisterLayout() {
  // Describes UiPadding by its four sides, ahead of the two layouts whose "padding" field has this
  // type.
  RegisterRecord<UiPadding>("UiPadding")
      .Field("left", &UiPadding::left)
      .Field("right", &UiPadding::right)
      .Field("top", &UiPadding::top)
      .Field("bottom", &UiPadding::bottom);

  auto row = RegisterComponent<UiHorizontalLayout>("HorizontalLayout");
  LayoutFields(row);
  // A row has a single spacing, but the shared check takes a pair. The second number is a constant
  // 0, which cannot fail, so only rSpacing decides: -4 is tested as (-4, 0) and refused.
  Checked<UiHorizontalLayout, float>(
      row, "spacing", [](const UiHorizontalLayout& rRow) { return rRow.Spacing(); },
      [](const UiHorizontalLayout&, float rSpacing) { return UiLayoutGroup::CheckNonNegative("spacing", {rSpacing, 0.0f}); },
      [](UiHorizontalLayout& rRow, float rSpacing) { rRow.SetSpacing(rSpacing); });

  auto grid = RegisterComponent<UiGridLayout>("GridLayout");
  LayoutFields(grid);
  // Here both numbers of the pair are real, so one negative side is enough to refuse the cell
  // size. The grid's "spacing" below works alike, with one value per axis.
  Checked<UiGridLayout, glm::vec2>(
      grid, "cellSize", [](const UiGridLayout& rGrid) { return rGrid.CellSize(); },
      [](const UiGridLayout&, glm::vec2 rSize) { return UiLayoutGroup::CheckNonNegative("cell size", rSize); },
      [](UiGridLayout& rGrid, glm::vec2 rSize) { rGrid.SetCellSize(rSize); });
  Checked<UiGridLayout, glm::vec2>(
      grid, "spacing", [](const UiGridLayout& rGrid) { return rGrid.Spacing(); },
      [](const UiGridLayout&, glm::vec2 rSpacing) { return UiLayoutGroup::CheckNonNegative("spacing", rSpacing); },
      [](UiGridLayout& rGrid, glm::vec2 rSpacing) { rGrid.SetSpacing(rSpacing); });
  Checked<UiGridLayout, int>(
      grid, "columns", [](const UiGridLayout& rGrid) { return rGrid.Columns(); },
      [](const UiGridLayout&, int rColumns) -> Problem {
        // Zero has to pass, as it asks for as many columns as fit; -1 is the first value refused.
        if (rColumns >= 0) return std::nullopt;
        return "column count " + std::to_string(rColumns) + " must not be negative (0: as many as fit)";
      },
      [](UiGridLayout& rGrid, int rColumns) { rGrid.SetColumns(rColumns); });

  auto canvas = RegisterComponent<UiCanvas>("Canvas");
  Checked<UiCanvas, glm::vec2>(
      canvas, "referenceResolution", [](const UiCanvas& rCanvas) { return rCanvas.ReferenceResolution(); },
      [](const UiCanvas&, glm::vec2 rResolution) -> Problem {
        // The same test as in SetReferenceResolution, made here so that a bad value fails the load
        // with a reason. The setter would log it and keep the old resolution, and its false result
        // is dropped below.
        if (rResolution.x > 0.0f && rResolution.y > 0.0f) return std::nullopt;
        return "reference resolution " + FormatVec(rResolution) + " must be positive";
      },
      [](UiCanvas& rCanvas, glm::vec2 rResolution) { rCanvas.SetReferenceResolution(rResolution); });
  canvas.Property("sortOrder", &UiCanvas::SortOrder, &UiCanvas::SetSortOrder);
}

}  // namespace eng::uifields
