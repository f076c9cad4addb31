// Field tables of rects and images (see ui_fields.cpp for the reading rules).
#include "engine/assets/resources_store.h"
#include "engine/scene_object.h"
#include "engine/ui/ui_fields_internal.h"
#include "engine/ui/ui_format.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"

namespace eng::uifields {
namespace {

// --- rect ---

bool ReadRect(UiRect& rRect, const Json& rValue, FieldReader& rReader) {
  // The block describes the whole rect: a key it leaves out falls back to these defaults, not to
  // the rect's present value. Values gather in locals, so a failed read leaves rRect as it was.
  glm::vec2 anchorMin(0.5f), anchorMax(0.5f), pivot(0.5f), pos(0.0f), size(0.0f);
  const bool read = ReadBlock(rValue, "a rect", {"anchorMin", "anchorMax", "pivot", "pos", "size"}, rReader,
                              [&](const std::string& rKey, const Json& rField) {
                                glm::vec2& target = rKey == "anchorMin" ? anchorMin
                                                    : rKey == "anchorMax" ? anchorMax
                                                    : rKey == "pivot"     ? pivot
                                                    : rKey == "pos"       ? pos
                                                                          : size;
                                if (!FieldCodec<glm::vec2>::Read(rField, target, rReader)) return false;
                                if ((rKey == "anchorMin" || rKey == "anchorMax") && (target.x < 0.0f || target.y < 0.0f || target.x > 1.0f || target.y > 1.0f)) {
                                  return rReader.Fail(rKey + " " + FormatVec(target) + " must lie in 0..1");
                                }
                                if (rKey == "pivot" || rKey == "pos") {
                                  if (Problem problem = UiRect::CheckFinite(rKey.c_str(), target)) return rReader.Fail(*problem);
                                }
                                return true;
                              });
  if (!read) return false;
  // Checks that join several keys wait until the block is read, since the partner may come later
  // or be a default. ReadBlock's per-key scope has ended by then, so the key is entered again
  // before failing.
  if (Problem problem = UiRect::CheckAnchors(anchorMin, anchorMax)) {
    auto scope = rReader.Enter("anchorMax");
    return rReader.Fail(*problem);
  }
  if (Problem problem = UiRect::CheckSize(size, anchorMin, anchorMax)) {
    auto scope = rReader.Enter("size");
    return rReader.Fail(*problem);
  }
  rRect.SetAnchors(anchorMin, anchorMax);
  rRect.SetPivot(pivot);
  rRect.SetSize(size);
  rRect.SetAnchoredPosition(pos);
  return true;
}

void CopyRect(const UiRect& rFrom, UiRect& rTo, const CloneMap&) {
  rTo.SetAnchors(rFrom.AnchorMin(), rFrom.AnchorMax());
  rTo.SetPivot(rFrom.Pivot());
  rTo.SetSize(rFrom.Size());
  rTo.SetAnchoredPosition(rFrom.AnchoredPosition());
}

// --- image ---

bool ReadFill(UiImage& rImage, const Json& rValue, FieldReader& rReader) {
  // "border" sorts before "fill", and a border has made the image sliced.
  if (rImage.Type() == EImageType::Sliced) return rReader.Fail("a filled image has no border: drop \"border\" or \"fill\"");
  // Keys left out keep the image's current values, which on a new image are Radial, Bottom, 1 and
  // clockwise. The setters run only after the checks below have passed.
  EFillMethod method = rImage.FillMethod();
  EFillOrigin origin = rImage.FillOrigin();
  bool originGiven = false;
  float amount = rImage.FillAmount();
  bool clockwise = rImage.FillClockwise();
  const bool read = ReadBlock(rValue, "a fill", {"method", "origin", "amount", "clockwise"}, rReader,
                              [&](const std::string& rKey, const Json& rField) {
                                if (rKey == "method") return FieldCodec<EFillMethod>::Read(rField, method, rReader);
                                if (rKey == "origin") {
                                  originGiven = true;
                                  return FieldCodec<EFillOrigin>::Read(rField, origin, rReader);
                                }
                                if (rKey == "clockwise") return FieldCodec<bool>::Read(rField, clockwise, rReader);
                                if (!FieldCodec<float>::Read(rField, amount, rReader)) return false;
                                // Stricter than SetFillAmount: 1.2 is an error here, whereas the
                                // setter would clamp it to 1.
                                if (amount < 0.0f || amount > 1.0f) return rReader.Fail("fill amount " + FormatNumber(amount) + " must lie in 0..1");
                                return true;
                              });
  if (!read) return false;
  // With only the method Horizontal given on a new image, the inherited Bottom becomes Left;
  // Radial accepts any origin and keeps Bottom. An origin named in the block is not replaced and
  // has to pass the check below.
  if (!originGiven && !UiImage::OriginSuits(method, origin)) origin = method == EFillMethod::Horizontal ? EFillOrigin::Left : EFillOrigin::Bottom;
  if (!UiImage::OriginSuits(method, origin)) {
    auto scope = rReader.Enter("origin");
    return rReader.Fail("this origin does not suit the fill method: horizontal fills start at Left or Right, vertical ones at Bottom or Top");
  }
  // The method must go in before the origin, because SetFillOrigin tests against the stored
  // method: on an image that was Vertical, Right would be refused until Horizontal is set.
  rImage.SetType(EImageType::Filled);
  rImage.SetFillMethod(method);
  rImage.SetFillOrigin(origin);
  rImage.SetFillAmount(amount);
  rImage.SetFillClockwise(clockwise);
  return true;
}

// Leaves the type alone, which the "mode" copier carries. The method goes first here too: setting
// Horizontal may move the target's origin to Left, and the source's Right is then accepted.
void CopyFill(const UiImage& rFrom, UiImage& rTo, const CloneMap&) {
  rTo.SetFillMethod(rFrom.FillMethod());
  rTo.SetFillOrigin(rFrom.FillOrigin());
  rTo.SetFillAmount(rFrom.FillAmount());
  rTo.SetFillClockwise(rFrom.FillClockwise());
}

bool ReadType(UiImage& rImage, const Json& rValue, FieldReader& rReader) {
  EImageType type = EImageType::Simple;
  if (!FieldCodec<EImageType>::Read(rValue, type, rReader)) return false;
  // "fill" sorts before "mode", so a fill block has made the image Filled by now.
  if (rImage.Type() == EImageType::Filled && type != EImageType::Filled) return rReader.Fail("an image with a fill block has the mode \"Filled\"");
  // A mode wins over the Sliced that a border has set: with Simple the border stays stored, but
  // BuildMesh does not use it. Filled needs no fill block; the image's present fill values then
  // apply.
  rImage.SetType(type);
  return true;
}

bool ReadMaterial(UiImage& rImage, const Json& rValue, FieldReader& rReader) {
  // Built from scratch and moved in at the end, so the block replaces the former material whole,
  // and a failure leaves that one in place.
  UiMaterial material;
  const bool read = ReadBlock(rValue, "a material", {"shader", "floats", "vectors"}, rReader, [&](const std::string& rKey, const Json& rField) {
    if (rKey == "shader") {
      std::string shader;
      if (!FieldCodec<std::string>::Read(rField, shader, rReader)) return false;
      material.SetShader(std::move(shader));
      return true;
    }
    if (!rField.is_object()) return rReader.Fail("expected an object of named " + rKey + ", got " + std::string(JsonKindName(rField)));
    for (const auto& [name, value] : rField.items()) {
      auto scope = rReader.Enter(name);
      if (rKey == "floats") {
        float number = 0.0f;
        if (!FieldCodec<float>::Read(value, number, rReader)) return false;
        material.SetFloat(name, number);
      } else {
        glm::vec4 vector(0.0f);
        if (!FieldCodec<glm::vec4>::Read(value, vector, rReader)) return false;
        // Testing in this branch is enough: "floats" sorts before "vectors", so a name used in
        // both blocks is caught here.
        if (material.Has(name)) return rReader.Fail("property '" + name + "' is already a float");
        material.SetVector(name, vector);
      }
    }
    return true;
  });
  if (!read) return false;
  rImage.Material() = std::move(material);
  return true;
}

bool ReadSprite(UiImage& rImage, const Json& rValue, FieldReader& rReader) {
  std::shared_ptr<const Sprite> sprite;
  if (!FieldCodec<std::shared_ptr<const Sprite>>::Read(rValue, sprite, rReader)) return false;
  // "border" sorts before "sprite": an explicit border is checked against the sprite here.
  if (sprite != nullptr && rImage.Border() != glm::vec4(0.0f)) {
    // SetSprite makes no check of its own, and a border read earlier may have had no sprite to be
    // measured against.
    if (Problem problem = Sprite::CheckBorder(rImage.Border(), sprite->PixelSize())) return rReader.Fail(*problem);
  }
  rImage.SetSprite(std::move(sprite));
  return true;
}

}  // namespace

void RegisterRectAndImage() {
  RegisterComponent<UiRect>("Rect").Custom("rect", ReadRect, CopyRect);
  RegisterObjectExtension("rect", [](SceneObject& rObject, const Json& rValue, FieldReader& rReader) {
    // A rect already on the object is reused, so the block updates it instead of adding a second
    // one.
    UiRect* rect = UiRect::Of(rObject);
    if (rect == nullptr) rect = &rObject.AddComponent<UiRect>();
    return ReadRect(*rect, rValue, rReader);
  });

  // The readers below depend on keys arriving sorted: border, fill, mode, sprite. Renaming a key
  // can change what state its reader finds.
  auto image = RegisterComponent<UiImage>("Image");
  image.Custom("sprite", ReadSprite, [](const UiImage& rFrom, UiImage& rTo, const CloneMap&) { rTo.SetSprite(rFrom.GetSprite()); });
  image.Property("color", &UiImage::Color, &UiImage::SetColor, kColor);
  image.Property("raycastTarget", &UiImage::RaycastTarget, &UiImage::SetRaycastTarget);
  // "mode" (Simple, Sliced, Filled): "type" names the component in a document.
  image.Custom("mode", ReadType, [](const UiImage& rFrom, UiImage& rTo, const CloneMap&) { rTo.SetType(rFrom.Type()); });
  // A border set on the image; without one the sprite's own counts. Setting one makes the image
  // sliced unless a mode says otherwise ("mode" sorts after "border").
  image.Custom(
      "border",
      [](UiImage& rImage, const Json& rValue, FieldReader& rReader) {
        glm::vec4 border(0.0f);
        if (!FieldCodec<glm::vec4>::Read(rValue, border, rReader)) return false;
        // Without a sprite there is no upper bound yet; ReadSprite repeats the check once a sprite
        // is known.
        const glm::vec2 limit = rImage.GetSprite() ? rImage.GetSprite()->PixelSize() : glm::vec2(INFINITY);
        if (Problem problem = Sprite::CheckBorder(border, limit)) return rReader.Fail(*problem);
        // Not refused at this point: SetBorder repeats the check above with the same limit.
        // Checking first sends the message to the reader instead of the log.
        rImage.SetBorder(border);
        // A zero border is still stored as the image's own and so overrides the sprite's, but it
        // leaves the mode Simple and a later fill block allowed.
        if (rImage.Type() == EImageType::Simple && border != glm::vec4(0.0f)) rImage.SetType(EImageType::Sliced);
        return true;
      },
      // The copy keeps the mode it copied; only a border of the image's own is copied.
      [](const UiImage& rFrom, UiImage& rTo, const CloneMap&) {
        // Reading Border() here instead would turn a border inherited from the sprite into one of
        // the copy's own, which would then outlast a change of sprite.
        if (rFrom.OwnBorder()) rTo.SetBorder(*rFrom.OwnBorder());
      });
  image.Custom("fill", ReadFill, CopyFill);
  image.Custom("material", ReadMaterial, [](const UiImage& rFrom, UiImage& rTo, const CloneMap&) { rTo.Material() = rFrom.Material(); });
}

}  // namespace eng::uifields
