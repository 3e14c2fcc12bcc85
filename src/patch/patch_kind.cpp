/*
 * Maps patch kinds to and from names, and picks the IPS or BPS code that makes or applies a patch;
 * applying goes by the patch's signature, not its file name.
 */
#include "patch/patch_kind.h"

#include <algorithm>
#include <cctype>

#include "patch/bps.h"
#include "patch/ips.h"

namespace zelvano::patch {

namespace {

bool SameLetters(std::string_view a, std::string_view b) {
  // Sizes are compared first, since std::equal reads as many chars of `b` as `a` has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// KindNamed searches this list; KindName and MakePatch treat whatever isn't Ips as BPS, so a new
// kind touches all three.
constexpr PatchKind kKinds[] = {PatchKind::Ips, PatchKind::Bps};

}  // namespace

std::string_view KindName(PatchKind kind) { return kind == PatchKind::Ips ? "ips" : "bps"; }

std::optional<PatchKind> KindNamed(std::string_view name) {
  for (const PatchKind kind : kKinds)
    if (SameLetters(name, KindName(kind))) return kind;
  return std::nullopt;
}

std::optional<PatchKind> KindOfFileName(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  // "v1.0/ips" leaves "0/ips", which names no kind; "a.ips.BPS" gives Bps.
  return KindNamed(path.substr(dot + 1));
}

std::optional<PatchKind> KindOfPatch(ByteView patch) {
  if (IsIps(patch)) return PatchKind::Ips;
  if (IsBps(patch)) return PatchKind::Bps;
  return std::nullopt;
}

Bytes MakePatch(PatchKind kind, ByteView source, ByteView target) {
  return kind == PatchKind::Ips ? MakeIps(source, target) : MakeBps(source, target);
}

Patched ApplyPatch(ByteView source, ByteView patch) {
  const std::optional<PatchKind> kind = KindOfPatch(patch);
  if (!kind) throw PatchError("not an IPS or BPS patch");
  if (*kind == PatchKind::Ips) return ApplyIps(source, patch);
  // Only an IPS can carry a cut length, so `cutTo` stays empty here.
  return {ApplyBps(source, patch), std::nullopt};
}

}  // namespace zelvano::patch
