// The packed model: magic and version, the flattened mesh, then the frames depth first (each with its
// containers), then the animation sets. Counts are checked against the bytes left before anything is
// allocated, so a damaged file is refused rather than believed.
#include "platform/gfx/packed_model.h"

#include <cstring>

#include "platform/system/byte_io.h"

namespace platform::gfx {

namespace {

// Writes a model as one run of bytes and rebuilds it: PackModel lays down the mesh, the frame tree
// and the animation sets, and the two Unpack functions read them back through Reader. No section
// carries its length in bytes, so one is found only by reading those before it, and each writer
// must match its reader field for field. Reader keeps the position and the first error, and its
// methods return false on failure so that calls chain with &&. Frames and containers come from the
// caller's allocator, which also takes them back when a later read fails.
constexpr std::uint8_t Magic[8] = {'V', 'Y', 'R', 'P', 'M', 'D', 'L', 1};
constexpr int MaxDepth = 256;

void String(ByteWriter& w, const std::string& s) {
  w.U32(static_cast<std::uint32_t>(s.size()));
  w.Bytes(s.data(), s.size());
}
void MatrixOut(ByteWriter& w, const Matrix& m) {
  for (const auto& row : m.m)
    for (float v : row) w.F32(v);
}
void Colour(ByteWriter& w, const ColorValue& c) {
  w.F32(c.r), w.F32(c.g), w.F32(c.b), w.F32(c.a);
}
template <class T>
void Words(ByteWriter& w, const std::vector<T>& v) {
  w.U32(static_cast<std::uint32_t>(v.size()));
  for (const T& x : v) w.U32(static_cast<std::uint32_t>(x));
}

void MeshOut(ByteWriter& w, const MeshData& m) {
  w.U32(m.fvf);
  w.U32(m.stride);
  w.U32(static_cast<std::uint32_t>(m.vertices.size()));
  w.Bytes(m.vertices.data(), m.vertices.size());
  Words(w, m.indices);
  Words(w, m.attributes);
  w.U32(static_cast<std::uint32_t>(m.attributeTable.size()));
  for (const AttributeRange& r : m.attributeTable) {
    w.U32(r.attribId), w.U32(r.faceStart), w.U32(r.faceCount), w.U32(r.vertexStart), w.U32(r.vertexCount);
  }
  w.U8(m.use32BitIndices ? 1 : 0);
}

void MaterialsOut(ByteWriter& w, const std::vector<MeshMaterial>& materials) {
  w.U32(static_cast<std::uint32_t>(materials.size()));
  for (const MeshMaterial& m : materials) {
    Colour(w, m.diffuse), Colour(w, m.ambient), Colour(w, m.specular), Colour(w, m.emissive);
    w.F32(m.power);
    String(w, m.textureFilename);
  }
}

void FrameOut(ByteWriter& w, const Frame* frame, int depth) {
  // A frame: name, transformation, containers, then its children (count first), depth first.
  String(w, frame->name);
  MatrixOut(w, frame->transformation);
  std::uint32_t containers = 0;
  for (const MeshContainer* c = frame->meshContainer; c; c = c->next) ++containers;
  w.U32(containers);
  for (const MeshContainer* c = frame->meshContainer; c; c = c->next) {
    String(w, c->name);
    MeshOut(w, c->mesh);
    MaterialsOut(w, c->materials);
    Words(w, c->adjacency);
    w.U8(c->skinInfo ? 1 : 0);
    if (c->skinInfo) {
      w.U32(static_cast<std::uint32_t>(c->skinInfo->bones.size()));
      for (const SkinBone& b : c->skinInfo->bones) {
        String(w, b.name);
        MatrixOut(w, b.offset);
        Words(w, b.vertices);
        w.U32(static_cast<std::uint32_t>(b.weights.size()));
        for (float x : b.weights) w.F32(x);
      }
    }
  }
  std::uint32_t children = 0;
  for (const Frame* c = frame->firstChild; c; c = c->sibling) ++children;
  // ReadFrame refuses a depth above MaxDepth, so a frame at depth 256 is written with a count of 0
  // and its children are left out. This count and the loop below must use the same test.
  w.U32(depth < MaxDepth ? children : 0);
  if (depth < MaxDepth)
    for (const Frame* c = frame->firstChild; c; c = c->sibling) FrameOut(w, c, depth + 1);
}

template <class T>
void KeysOut(ByteWriter& w, const std::vector<AnimationKey<T>>& keys, int floats) {
  w.U32(static_cast<std::uint32_t>(keys.size()));
  for (const auto& k : keys) {
    w.F64(k.time);
    // Copied straight from memory, so T must begin with that many packed floats: 3 for scale and
    // translation, 4 for rotation. A rotation key thus takes 8 + 16 = 24 bytes, the size Keys
    // holds its count against.
    w.Bytes(&k.value, sizeof(float) * static_cast<std::size_t>(floats));
  }
}

// ---- reading ----

struct Reader {
  ByteReader r;
  std::string error;

  // Keeps the first message, so a caller's general "cut short" does not replace the nearer reason:
  // when Count fails inside Text with "a count past the end", that one stays. The constant false
  // lets a call end an || chain.
  bool Fail(const char* what) {
    if (error.empty()) error = std::string("damaged packed model: ") + what;
    return false;
  }
  // `each` is a lower bound on the bytes one item takes. The test comes before the caller resizes
  // anything, so a count of a million materials in a short file fails without an allocation.
  bool Count(std::uint32_t& n, std::size_t each) {
    if (!r.U32(n)) return Fail("cut short");
    if (!r.Fits(n, each)) return Fail("a count past the end");
    return true;
  }
  bool Text(std::string& s) {
    std::uint32_t n = 0;
    const std::uint8_t* p = nullptr;
    if (!Count(n, 1) || !r.Bytes(n, p)) return Fail("cut short");
    s.assign(reinterpret_cast<const char*>(p), n);
    return true;
  }
  bool Mat(Matrix& m) {
    for (auto& row : m.m)
      for (float& v : row)
        if (!r.F32(v)) return Fail("cut short");
    return true;
  }
  bool Col(ColorValue& c) {
    return (r.F32(c.r) && r.F32(c.g) && r.F32(c.b) && r.F32(c.a)) || Fail("cut short");
  }
  bool WordList(std::vector<std::uint32_t>& v) {
    std::uint32_t n = 0;
    if (!Count(n, 4)) return false;
    v.resize(n);
    for (auto& x : v)
      if (!r.U32(x)) return Fail("cut short");
    return true;
  }
  bool Mesh(MeshData& m) {
    std::uint32_t bytes = 0;
    const std::uint8_t* p = nullptr;
    if (!r.U32(m.fvf) || !r.U32(m.stride) || !Count(bytes, 1) || !r.Bytes(bytes, p)) return Fail("cut short");
    m.vertices.assign(p, p + bytes);
    if (!WordList(m.indices) || !WordList(m.attributes)) return false;
    std::uint32_t ranges = 0;
    if (!Count(ranges, 20)) return false;
    m.attributeTable.resize(ranges);
    for (AttributeRange& a : m.attributeTable)
      if (!r.U32(a.attribId) || !r.U32(a.faceStart) || !r.U32(a.faceCount) || !r.U32(a.vertexStart) ||
          !r.U32(a.vertexCount))
        return Fail("cut short");
    std::uint8_t wide = 0;
    if (!r.U8(wide)) return Fail("cut short");
    m.use32BitIndices = wide != 0;
    std::string why;
    // Counts that fit the file do not prove that the parts agree with each other, so the finished
    // mesh is tested as a whole before it is accepted.
    if (!IsValidMesh(m, &why)) {
      error = "damaged packed model: " + why;
      return false;
    }
    return true;
  }
  bool Materials(std::vector<MeshMaterial>& out) {
    std::uint32_t n = 0;
    // The smallest material: four colours of 16 bytes, 4 for the power and 4 for the length of an
    // empty file name make 72.
    if (!Count(n, 72)) return false;
    out.resize(n);
    for (MeshMaterial& m : out)
      if (!Col(m.diffuse) || !Col(m.ambient) || !Col(m.specular) || !Col(m.emissive) || !r.F32(m.power) ||
          !Text(m.textureFilename))
        return Fail("cut short");
    return true;
  }
  template <class T>
  bool Keys(std::vector<AnimationKey<T>>& keys, int floats) {
    std::uint32_t n = 0;
    if (!Count(n, 8 + 4 * static_cast<std::size_t>(floats))) return false;
    keys.resize(n);
    for (auto& k : keys) {
      const std::uint8_t* p = nullptr;
      if (!r.F64(k.time) || !r.Bytes(sizeof(float) * static_cast<std::size_t>(floats), p))
        return Fail("cut short");
      std::memcpy(&k.value, p, sizeof(float) * static_cast<std::size_t>(floats));
    }
    return true;
  }
};

bool Opening(Reader& in) {
  const std::uint8_t* p = nullptr;
  if (!in.r.Bytes(sizeof Magic, p) || std::memcmp(p, Magic, sizeof Magic) != 0)
    return in.Fail("not a packed model");
  return true;
}

// Reads one frame and, by recursion, everything under it; on failure it returns null, having
// destroyed what it made. Once the frame exists, `ok` carries the state: when it turns false the
// loops stop, later reads are short-circuited and control runs down to the single clean-up at the
// end.
Frame* ReadFrame(Reader& in, HierarchyAllocator& allocator, int depth) {
  std::string name;
  if (depth > MaxDepth || !in.Text(name)) return nullptr;
  Frame* frame = nullptr;
  if (Failed(allocator.CreateFrame(name, &frame)) || !frame) {
    in.Fail("no frame could be made");
    return nullptr;
  }
  bool ok = in.Mat(frame->transformation);
  std::uint32_t containers = 0;
  ok = ok && in.Count(containers, 16);
  // Each container is hung on the frame as soon as the allocator hands it over, so that the
  // clean-up reaches it. `link` points at the slot for the next one, which keeps the file's order.
  MeshContainer** link = &frame->meshContainer;
  for (std::uint32_t i = 0; ok && i < containers; ++i) {
    auto c = std::make_unique<MeshContainer>();
    std::uint8_t skinned = 0;
    ok = in.Text(c->name) && in.Mesh(c->mesh) && in.Materials(c->materials) && in.WordList(c->adjacency) &&
         (in.r.U8(skinned) || in.Fail("cut short"));
    if (ok && skinned) {
      c->skinInfo = std::make_unique<SkinInfo>();
      std::uint32_t bones = 0;
      // 76 is a bone with an empty name and no vertices: 4 for the name's length, 64 for the
      // matrix and 4 for each of the two counts.
      ok = in.Count(bones, 76);
      if (ok) c->skinInfo->bones.resize(bones);
      for (SkinBone& b : c->skinInfo->bones) {
        std::uint32_t weights = 0;
        ok = ok && in.Text(b.name) && in.Mat(b.offset) && in.WordList(b.vertices) && in.Count(weights, 4);
        if (!ok) break;
        b.weights.resize(weights);
        for (float& w : b.weights) ok = ok && (in.r.F32(w) || in.Fail("cut short"));
      }
    }
    MeshContainer* made = nullptr;
    // Ownership passes to the allocator here. If an earlier read failed, the call is skipped and
    // `c` frees the container at the end of this pass.
    if (ok && (Failed(allocator.CreateMeshContainer(std::move(c), &made)) || !made))
      ok = in.Fail("no mesh container could be made");
    if (ok) {
      *link = made;
      link = &made->next;
    }
  }
  std::uint32_t children = 0;
  ok = ok && in.Count(children, 4);
  Frame** child = &frame->firstChild;
  for (std::uint32_t i = 0; ok && i < children; ++i) {
    Frame* f = ReadFrame(in, allocator, depth + 1);
    if (!f) {
      ok = false;
      break;
    }
    *child = f;
    child = &f->sibling;
  }
  if (!ok) {
    DestroyFrameHierarchy(frame, allocator);
    return nullptr;
  }
  return frame;
}

// Passes over the flattened mesh to where the hierarchy starts.
bool SkipMesh(Reader& in) {
  // The mesh has no length to jump by, so it is decoded in full and dropped; a damaged mesh
  // therefore fails the hierarchy too.
  XMesh unused;
  return in.Mesh(unused.mesh) && in.Materials(unused.materials);
}

}  // namespace

bool IsPackedModel(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= sizeof Magic && std::memcmp(bytes.data(), Magic, sizeof Magic) == 0;
}

std::vector<std::uint8_t> PackModel(const XMesh& flat, const Frame* root,
                                    const AnimationController* controller) {
  ByteWriter w;
  w.Bytes(Magic, sizeof Magic);
  MeshOut(w, flat.mesh);
  MaterialsOut(w, flat.materials);
  std::uint32_t tops = 0;
  for (const Frame* f = root; f; f = f->sibling) ++tops;
  w.U32(tops);
  for (const Frame* f = root; f; f = f->sibling) FrameOut(w, f, 0);
  // Without a controller a count of 0 is still written, because UnpackHierarchy reads one whatever
  // the model holds.
  const std::uint32_t sets = controller ? controller->AnimationSetCount() : 0;
  w.U32(sets);
  for (std::uint32_t i = 0; i < sets; ++i) {
    const AnimationSet* set = controller->GetAnimationSet(i);
    String(w, set->name);
    w.F64(set->ticksPerSecond);
    w.F64(set->periodTicks);
    w.U32(static_cast<std::uint32_t>(set->animations.size()));
    for (const FrameAnimation& a : set->animations) {
      String(w, a.frameName);
      KeysOut(w, a.scaleKeys, 3);
      KeysOut(w, a.rotationKeys, 4);
      KeysOut(w, a.translationKeys, 3);
    }
  }
  return w.Take();
}

// Reads no further than the materials, so the frames and animation sets behind them are not looked
// at. `out` changes only on success.
HRESULT UnpackMesh(std::span<const std::uint8_t> bytes, XMesh& out, std::string* error) {
  Reader in{ByteReader(bytes), {}};
  XMesh mesh;
  if (!Opening(in) || !in.Mesh(mesh.mesh) || !in.Materials(mesh.materials)) {
    if (error) *error = in.error;
    return E_FAIL;
  }
  out = std::move(mesh);
  return S_OK;
}

HRESULT UnpackHierarchy(std::span<const std::uint8_t> bytes, HierarchyAllocator& allocator, Frame** root,
                        std::unique_ptr<AnimationController>* controller, std::string* error) {
  if (!root) return E_POINTER;
  *root = nullptr;
  Reader in{ByteReader(bytes), {}};
  std::uint32_t tops = 0;
  bool ok = Opening(in) && SkipMesh(in) && in.Count(tops, 4);
  if (ok && tops == 0) ok = in.Fail("no frames");
  Frame* first = nullptr;
  Frame** link = &first;
  for (std::uint32_t i = 0; ok && i < tops; ++i) {
    Frame* f = ReadFrame(in, allocator, 0);
    if (!f) {
      ok = false;
      break;
    }
    *link = f;
    link = &f->sibling;
  }
  std::vector<AnimationSet> sets;
  std::uint32_t setCount = 0;
  // 24 is a set with an empty name and no animations: 4 + 8 + 8 + 4. Likewise the 16 below is an
  // empty frame name and three empty key lists.
  ok = ok && in.Count(setCount, 24);
  for (std::uint32_t i = 0; ok && i < setCount; ++i) {
    AnimationSet set;
    std::uint32_t animations = 0;
    ok = in.Text(set.name) &&
         (in.r.F64(set.ticksPerSecond) && in.r.F64(set.periodTicks) || in.Fail("cut short")) &&
         in.Count(animations, 16);
    if (!ok) break;
    set.animations.resize(animations);
    for (FrameAnimation& a : set.animations) {
      ok = in.Text(a.frameName) && in.Keys(a.scaleKeys, 3) && in.Keys(a.rotationKeys, 4) &&
           in.Keys(a.translationKeys, 3);
      if (!ok) break;
    }
    sets.push_back(std::move(set));
  }
  if (!ok) {
    // A failing ReadFrame cleans up only its own frame, so the top-level frames finished before it
    // are released here.
    if (first) DestroyFrameHierarchy(first, allocator);
    if (error) *error = in.error;
    return E_FAIL;
  }
  // Touched only once everything has been read. The sets go in before track 0 is pointed at the
  // first, since SetTrackAnimationSet refuses an index with no set behind it. The controller keeps
  // plain pointers to the frames, so they must stay alive while it is in use.
  if (controller) {
    controller->reset();
    if (!sets.empty()) {
      auto c = std::make_unique<AnimationController>();
      for (AnimationSet& s : sets) c->AddAnimationSet(std::move(s));
      c->RegisterFrames(first);
      c->SetTrackAnimationSet(0, 0);
      c->SetTrackEnable(0, true);
      *controller = std::move(c);
    }
  }
  *root = first;
  return S_OK;
}

}  // namespace platform::gfx
