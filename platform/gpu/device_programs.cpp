// The device's programs: the compact key of the states a program depends on, GLSL building and the
// cache by key, the uniforms each program is sent when their group changed, and prebuilding while a
// scene loads.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gpu/device.h"
#include "platform/gpu/device_local.h"

namespace platform::gpu {

using namespace detail;

namespace {

// Returns a shader name the caller must delete, or 0 after printing the log and the source. GL
// copies the text in ShaderSource, so the string need not outlive the call.
GLuint Compile(GLenum kind, const std::string& source) {
  GLuint shader = gl.CreateShader(kind);
  const char* text = source.c_str();
  gl.ShaderSource(shader, 1, &text, nullptr);
  gl.CompileShader(shader);
  GLint ok = 0;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // Zero-filled so that it prints as an empty string if the driver writes nothing; longer logs
    // are cut to fit.
    char log[2048] = {};
    gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "gpu: shader compilation failed: %s\n%s\n", log, source.c_str());
    gl.DeleteShader(shader);
    return 0;
  }
  return shader;
}

// The order must match the uniform index enum: BuildProgram stores the location of name u at index
// u, and UploadUniforms reads it back by enumerator. Swapping two names would send values to the
// wrong uniform without any error.
const char* const UniformNames[UniformCount] = {"uWvp",
                                                "uWv",
                                                "uNormalMatrix",
                                                "uViewport",
                                                "uMaterial",
                                                "uLightDiffuse",
                                                "uLightSpecular",
                                                "uLightAmbient",
                                                "uLightPosition",
                                                "uLightDirection",
                                                "uLightAttenuation",
                                                "uLightSpot",
                                                "uFogParams",
                                                "uFogColor",
                                                "uFogW",
                                                "uTexMatrix",
                                                "uPointSize",
                                                "uTFactor",
                                                "uStageConstant",
                                                "uAlphaRef"};

// The products and eye-space light vectors the uniforms need, computed again only after their inputs
// changed.
void UpdateDerived(Core& c) {
  // These flags belong to the device, not to a program: the first program that needs the new
  // values computes them, and later programs with an old version only upload them.
  if (c.derivedTransformsDirty) {
    // Row vectors put the first transform on the left, so a point goes through world, then view,
    // then projection. The world-view product is kept because it is a uniform itself and the
    // source of the normal matrix.
    const Matrix wv = Multiply(c.world, c.view);
    Store(Multiply(wv, c.projection), c.wvp);
    Store(wv, c.wv);
    Inverse3(wv, c.normalMatrix);
    c.derivedTransformsDirty = false;
  }
  if (c.derivedLightsDirty) {
    // Disabled lights are transformed as well. LightEnable marks only the key, so a light switched
    // on later must already have correct eye-space values.
    for (unsigned i = 0; i < MaxActiveLights; ++i) {
      // A position takes the view's translation; a direction does not, and is brought to unit
      // length unless it is zero.
      TransformPoint(c.view, c.lights[i].position, c.lightPosition[i]);
      TransformDirection(c.view, c.lights[i].direction, c.lightDirection[i]);
    }
    c.derivedLightsDirty = false;
  }
}

}  // namespace

namespace detail {

// The key of the program the current states need; a changed key drops the current program, which the
// next draw finds in the cache or builds.
void ComputeKey(Core& c, bool points) {
  // Fields that cannot affect the program are left as constructed, so that states differing only
  // in ignored values share one program. With lighting off, for example, a new
  // DiffuseMaterialSource gives the same key.
  ProgramKey k;
  auto rs = [&](RenderState s) { return c.rs[static_cast<std::uint32_t>(s)]; };
  const VertexLayout& l = c.layout;
  // A negative offset in the layout means that the vertex format lacks the element.
  k.hasNormal = l.normal >= 0;
  k.hasDiffuse = l.diffuse >= 0;
  k.hasSpecular = l.specular >= 0;
  k.hasPointSize = l.pointSize >= 0;
  k.pretransformed = l.pretransformed;
  // Pretransformed vertices are never lit, whatever the render state says.
  k.lighting = rs(RenderState::Lighting) && !l.pretransformed;
  k.specular = rs(RenderState::SpecularEnable) != 0;
  if (k.lighting) {
    k.localViewer = rs(RenderState::LocalViewer) != 0;
    k.normalizeNormals = rs(RenderState::NormalizeNormals) != 0;
    k.colorVertex = rs(RenderState::ColorVertex) != 0;
    k.diffuseSource = static_cast<std::uint8_t>(rs(RenderState::DiffuseMaterialSource) & 3);
    k.specularSource = static_cast<std::uint8_t>(rs(RenderState::SpecularMaterialSource) & 3);
    k.ambientSource = static_cast<std::uint8_t>(rs(RenderState::AmbientMaterialSource) & 3);
    k.emissiveSource = static_cast<std::uint8_t>(rs(RenderState::EmissiveMaterialSource) & 3);
    // An entry holds the light's type, and 0 stands for off; SetLight admits only types 1 to 3, so
    // the two cannot be confused.
    for (unsigned i = 0; i < MaxActiveLights; ++i)
      k.lights[i] = c.lightEnabled[i] ? static_cast<std::uint8_t>(c.lights[i].type) : 0;
  } else {
    // Formats without normals drop the flag, which would otherwise split one program into two.
    k.normalizeNormals = rs(RenderState::NormalizeNormals) != 0 && k.hasNormal;
  }
  if (rs(RenderState::FogEnable)) {
    k.fogEnable = 1;
    k.fogTable = static_cast<std::uint8_t>(rs(RenderState::FogTableMode) & 3);
    // Table fog takes precedence: with both modes set, the vertex mode and range fog stay out of
    // the key. Range fog counts only together with a vertex mode.
    if (!k.fogTable) {
      k.fogVertex = static_cast<std::uint8_t>(rs(RenderState::FogVertexMode) & 3);
      k.rangeFog = k.fogVertex && rs(RenderState::RangeFogEnable) != 0;
    }
  }
  if (rs(RenderState::AlphaTestEnable)) {
    const std::uint32_t f = rs(RenderState::AlphaFunc);
    // Functions outside 1 to 7 store 0, which gives the same key as having the alpha test off.
    k.alphaFunc = (f >= 1 && f <= 7) ? static_cast<std::uint8_t>(f) : 0;
  }
  k.flatShade = rs(RenderState::ShadeMode) == static_cast<std::uint32_t>(ShadeMode::Flat);
  // Point sprites count only in point draws, so the key depends on the kind of draw as well as on
  // the states; lastDrawPoints below records which kind it was computed for.
  k.pointSprite = points && rs(RenderState::PointSpriteEnable) != 0;
  int count = 0;
  for (unsigned i = 0; i < MaxTextureStages; ++i) {
    const auto& t = c.tss[i];
    const std::uint32_t colorOp = t[static_cast<int>(TextureStageState::ColorOp)];
    // The first disabled stage ends the chain, and later ones are ignored even if set up: with
    // stages 0 and 2 enabled and 1 disabled, the stage count is 1.
    if (colorOp == static_cast<std::uint32_t>(TextureOp::Disable) || colorOp == 0) break;
    StageKey& s = k.stages[i];
    s.colorOp = static_cast<std::uint8_t>(colorOp);
    s.colorArg0 = static_cast<std::uint8_t>(t[static_cast<int>(TextureStageState::ColorArg0)]);
    s.colorArg1 = static_cast<std::uint8_t>(t[static_cast<int>(TextureStageState::ColorArg1)]);
    s.colorArg2 = static_cast<std::uint8_t>(t[static_cast<int>(TextureStageState::ColorArg2)]);
    s.alphaOp = static_cast<std::uint8_t>(t[static_cast<int>(TextureStageState::AlphaOp)]);
    s.alphaArg0 = static_cast<std::uint8_t>(t[static_cast<int>(TextureStageState::AlphaArg0)]);
    s.alphaArg1 = static_cast<std::uint8_t>(t[static_cast<int>(TextureStageState::AlphaArg1)]);
    s.alphaArg2 = static_cast<std::uint8_t>(t[static_cast<int>(TextureStageState::AlphaArg2)]);
    const std::uint32_t index = t[static_cast<int>(TextureStageState::TexCoordIndex)];
    // One word carries two values, the coordinate set in its low three bits and the generation
    // mode in bits 16 and 17: 0x00020001 gives set 1 and mode 2.
    s.texCoordSet = static_cast<std::uint8_t>(index & 7);
    s.texGen = static_cast<std::uint8_t>((index >> 16) & 3);
    const std::uint32_t flags = t[static_cast<int>(TextureStageState::TextureTransformFlags)];
    s.transformCount = static_cast<std::uint8_t>(flags & 7);
    s.projected = (flags & ttf::Projected) != 0;
    const BaseTexture* texture = c.textures[i];
    // Only the kind of texture is in the key, 0 for none, 1 for ordinary and 2 for cube.
    // SetTexture relies on this to leave the key alone when one texture replaces another of the
    // same kind.
    s.textureKind = texture ? (texture->GetType() == ResourceType::CubeTexture ? 2 : 1) : 0;
    // A coordinate set the vertex format does not have counts as 0 floats, and the test also keeps
    // the index within the sets the layout filled in.
    s.sourceFloats =
        static_cast<std::uint8_t>(s.texCoordSet < l.texCoordCount ? l.texCoordFloats[s.texCoordSet] : 0);
    s.resultTemp = (t[static_cast<int>(TextureStageState::ResultArg)] & ta::SelectMask) == ta::Temp;
    ++count;
  }
  k.stageCount = static_cast<std::uint8_t>(count);
  c.lastDrawPoints = points;
  c.keyDirty = false;
  // States changed and then changed back before a draw end here, keeping the current program
  // without a cache lookup.
  if (c.program && k == c.key) return;
  c.key = k;
  c.program = nullptr;
}

// Returns the cached program for the key or builds it, and needs a current GL context. The cache
// owns the result through a unique_ptr, so the returned pointer stays valid as the cache grows. A
// failed build returns null and caches nothing, so asking again compiles again.
Program* BuildProgram(Core& c, const ProgramKey& key) {
  auto found = c.programs.find(key);
  if (found != c.programs.end()) return found->second.get();
  std::string vertexSource, fragmentSource;
  GenerateProgramSource(key, vertexSource, fragmentSource);
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource);
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource);
  // Both shaders are compiled before the test, so a failure in each is reported in one go, and the
  // one that succeeded must be deleted here.
  if (!vs || !fs) {
    if (vs) gl.DeleteShader(vs);
    if (fs) gl.DeleteShader(fs);
    return nullptr;
  }
  const GLuint program = gl.CreateProgram();
  gl.AttachShader(program, vs);
  gl.AttachShader(program, fs);
  // The output binding takes effect only at link time, so it has to come before LinkProgram.
  gl.BindFragDataLocation(program, 0, "fragColor");
  gl.LinkProgram(program);
  // An attached shader is only marked for deletion and lives until the program is deleted, so this
  // leaves the program as the single thing to clean up.
  gl.DeleteShader(vs);
  gl.DeleteShader(fs);
  GLint ok = 0;
  gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    gl.GetProgramInfoLog(program, sizeof log, nullptr, log);
    std::fprintf(stderr, "gpu: program link failed: %s\n", log);
    gl.DeleteProgram(program);
    return nullptr;
  }
  auto entry = std::make_unique<Program>();
  entry->name = program;
  // A uniform the linked program does not use gets location -1, which UploadUniforms tests to skip
  // work.
  for (int u = 0; u < UniformCount; ++u) entry->location[u] = gl.GetUniformLocation(program, UniformNames[u]);
  // Samplers never change: stage n reads texture unit n.
  gl.UseProgram(program);
  // Uniform1i writes to the program in use, which is why the program is bound first. The value
  // stays with the program, so once is enough.
  for (int stage = 0; stage < MaxTextureStages; ++stage) {
    const GLint location = gl.GetUniformLocation(program, ("uTexture" + std::to_string(stage)).c_str());
    if (location >= 0) gl.Uniform1i(location, stage);
  }
  // boundProgram mirrors the binding of the main context. The worker's binding is separate, so the
  // worker unbinds its program and leaves that record untouched.
  if (!c.OnWorker())
    c.boundProgram = program;
  else
    gl.UseProgram(0);
  // Taken before the move below, which empties entry.
  Program* raw = entry.get();
  c.programs.emplace(key, std::move(entry));
  return raw;
}

// The program must already be in use, since GL uniform calls write to the current one. Each
// program remembers the version of each group it last received. If the transforms go from version
// 5 to 7 while another program draws, this one gets a single upload at its next use and then
// stands at 7.
void UploadUniforms(Core& c, Program& p) {
  const GLint* loc = p.location;
  auto rs = [&](RenderState s) { return c.rs[static_cast<std::uint32_t>(s)]; };
  if (p.versions[GroupTransform] != c.versions[GroupTransform]) {
    UpdateDerived(c);
    // The matrix is stored by rows and read by GL as columns, which transposes it, so a shader's
    // matrix times column vector equals the engine's row vector times matrix.
    gl.UniformMatrix4fv(loc[UWvp], 1, GL_FALSE, c.wvp);
    if (loc[UWv] >= 0) gl.UniformMatrix4fv(loc[UWv], 1, GL_FALSE, c.wv);
    // Here GL_TRUE keeps the inverse as it is, and multiplying it by a column normal amounts to
    // using the inverse transpose. A world scaled by 2 along x halves the normal's x, which keeps
    // it perpendicular to the surface.
    if (loc[UNormalMatrix] >= 0) gl.UniformMatrix3fv(loc[UNormalMatrix], 1, GL_TRUE, c.normalMatrix);
    p.versions[GroupTransform] = c.versions[GroupTransform];
  }
  if (p.versions[GroupViewport] != c.versions[GroupViewport]) {
    // Width and height are sent as at least 1, so dividing by them cannot be a division by zero.
    gl.Uniform4f(loc[UViewport], static_cast<float>(c.viewport.x), static_cast<float>(c.viewport.y),
                 static_cast<float>(std::max(1u, c.viewport.width)),
                 static_cast<float>(std::max(1u, c.viewport.height)));
    // With row vectors, w is z * m[2][3] + m[3][3] when the other two entries of that column are
    // 0: entries 1 and 0 make w the eye depth, whereas 0 and 1 make it a constant 1.
    if (loc[UFogW] >= 0) {
      // Table fog runs on eye distance (w) with a perspective projection, on depth otherwise.
      const bool wFog = c.projection.m[2][3] != 0.0f && c.projection.m[3][3] == 0.0f;
      gl.Uniform1f(loc[UFogW], wFog ? 1.0f : 0.0f);
    }
    p.versions[GroupViewport] = c.versions[GroupViewport];
  }
  if (p.versions[GroupLights] != c.versions[GroupLights]) {
    // The diffuse location stands for the whole group: a program without it gets no light data,
    // but its version is still brought up to date below.
    if (loc[ULightDiffuse] >= 0) {
      UpdateDerived(c);
      // The sizes are eight lights times four or three floats, so raising MaxActiveLights above
      // eight means enlarging these arrays too.
      float diffuse[32], specular[32], ambient[32], attenuation[32], position[24], direction[24], spot[24];
      for (unsigned i = 0; i < MaxActiveLights; ++i) {
        const Light& l = c.lights[i];
        const ColorValue* colours[3] = {&l.diffuse, &l.specular, &l.ambient};
        float* targets[3] = {diffuse, specular, ambient};
        for (int k = 0; k < 3; ++k) {
          targets[k][i * 4 + 0] = colours[k]->r;
          targets[k][i * 4 + 1] = colours[k]->g;
          targets[k][i * 4 + 2] = colours[k]->b;
          targets[k][i * 4 + 3] = colours[k]->a;
        }
        attenuation[i * 4 + 0] = l.attenuation0;
        attenuation[i * 4 + 1] = l.attenuation1;
        attenuation[i * 4 + 2] = l.attenuation2;
        attenuation[i * 4 + 3] = l.range;
        std::memcpy(position + i * 3, c.lightPosition[i], sizeof(float) * 3);
        std::memcpy(direction + i * 3, c.lightDirection[i], sizeof(float) * 3);
        // theta and phi are full cone angles in radians, so half of each is measured from the
        // axis: a 60 degree cone gives cos 30, about 0.866.
        spot[i * 3 + 0] = std::cos(l.theta * 0.5f);
        spot[i * 3 + 1] = std::cos(l.phi * 0.5f);
        spot[i * 3 + 2] = l.falloff;
      }
      gl.Uniform4fv(loc[ULightDiffuse], MaxActiveLights, diffuse);
      if (loc[ULightSpecular] >= 0) gl.Uniform4fv(loc[ULightSpecular], MaxActiveLights, specular);
      if (loc[ULightAmbient] >= 0) gl.Uniform4fv(loc[ULightAmbient], MaxActiveLights, ambient);
      if (loc[ULightAttenuation] >= 0) gl.Uniform4fv(loc[ULightAttenuation], MaxActiveLights, attenuation);
      if (loc[ULightPosition] >= 0) gl.Uniform3fv(loc[ULightPosition], MaxActiveLights, position);
      if (loc[ULightDirection] >= 0) gl.Uniform3fv(loc[ULightDirection], MaxActiveLights, direction);
      if (loc[ULightSpot] >= 0) gl.Uniform3fv(loc[ULightSpot], MaxActiveLights, spot);
    }
    p.versions[GroupLights] = c.versions[GroupLights];
  }
  if (p.versions[GroupMaterial] != c.versions[GroupMaterial]) {
    if (loc[UMaterial] >= 0) {
      const DeviceMaterial& m = c.material;
      // Six vectors of four floats: diffuse, ambient, specular, emissive, the power with padding,
      // and the scene's ambient colour at offset 20. That last one is why a change of
      // RenderState::Ambient raises the material version.
      float packed[24] = {m.diffuse.r,
                          m.diffuse.g,
                          m.diffuse.b,
                          m.diffuse.a,
                          m.ambient.r,
                          m.ambient.g,
                          m.ambient.b,
                          m.ambient.a,
                          m.specular.r,
                          m.specular.g,
                          m.specular.b,
                          m.specular.a,
                          m.emissive.r,
                          m.emissive.g,
                          m.emissive.b,
                          m.emissive.a,
                          m.power,
                          0,
                          0,
                          0,
                          0,
                          0,
                          0,
                          0};
      ArgbToFloats(rs(RenderState::Ambient), packed + 20);
      gl.Uniform4fv(loc[UMaterial], 6, packed);
    }
    p.versions[GroupMaterial] = c.versions[GroupMaterial];
  }
  if (p.versions[GroupFog] != c.versions[GroupFog]) {
    // Float-valued render states are stored as bit patterns in the integer array and are turned
    // back here.
    const float start = BitsFloat(rs(RenderState::FogStart)), end = BitsFloat(rs(RenderState::FogEnd));
    const float density = BitsFloat(rs(RenderState::FogDensity));
    const float range = end - start;
    // The scale saves a division later: start 10 and end 60 give 0.02. Equal start and end would
    // divide by zero, so a very large finite slope is used instead.
    const float scale = range != 0.0f ? 1.0f / range : 1e30f;
    if (loc[UFogParams] >= 0) gl.Uniform4f(loc[UFogParams], start, end, density, scale);
    if (loc[UFogColor] >= 0) {
      float colour[4];
      ArgbToFloats(rs(RenderState::FogColor), colour);
      gl.Uniform4fv(loc[UFogColor], 1, colour);
    }
    p.versions[GroupFog] = c.versions[GroupFog];
  }
  if (p.versions[GroupStage] != c.versions[GroupStage]) {
    if (loc[UTexMatrix] >= 0) {
      float matrices[16 * MaxTextureStages];
      for (unsigned i = 0; i < MaxTextureStages; ++i) Store(c.textureMatrix[i], matrices + 16 * i);
      gl.UniformMatrix4fv(loc[UTexMatrix], MaxTextureStages, GL_FALSE, matrices);
    }
    if (loc[UPointSize] >= 0)
      gl.Uniform3f(loc[UPointSize], BitsFloat(rs(RenderState::PointSize)),
                   BitsFloat(rs(RenderState::PointSizeMin)), BitsFloat(rs(RenderState::PointSizeMax)));
    if (loc[UTFactor] >= 0) {
      float f[4];
      ArgbToFloats(rs(RenderState::TextureFactor), f);
      gl.Uniform4fv(loc[UTFactor], 1, f);
    }
    if (loc[UStageConstant] >= 0) {
      float constants[4 * MaxTextureStages];
      for (unsigned i = 0; i < MaxTextureStages; ++i)
        ArgbToFloats(c.tss[i][static_cast<int>(TextureStageState::Constant)], constants + 4 * i);
      gl.Uniform4fv(loc[UStageConstant], MaxTextureStages, constants);
    }
    // The reference is sent on a scale of 0 to 255, not 0 to 1, and only its low byte counts:
    // 0x180 sends 128.
    if (loc[UAlphaRef] >= 0)
      gl.Uniform1f(loc[UAlphaRef], static_cast<float>(rs(RenderState::AlphaRef) & 0xFF));
    p.versions[GroupStage] = c.versions[GroupStage];
  }
}

}  // namespace detail

// Builds the program a non-point draw with this vertex format would need under the states set now.
// Lighting, fog and stages must therefore already be as they will be at the draw, or a different
// program ends up in the cache.
HRESULT Device::PrebuildProgram(std::uint32_t fvf) {
  Core& c = *core_;
  VertexLayout layout;
  if (!DecodeVertexFormat(fvf, layout)) return InvalidCall;
  if (!c.MakeCurrent()) return DeviceLost;
  // ComputeKey works on the core's own fields, so the format is swapped in for the call and
  // everything it overwrites is put back afterwards.
  const std::uint32_t savedFvf = c.fvf;
  const VertexLayout savedLayout = c.layout;
  const ProgramKey savedKey = c.key;
  Program* savedProgram = c.program;
  c.fvf = fvf;
  c.layout = layout;
  ComputeKey(c, false);
  const bool ok = BuildProgram(c, c.key) != nullptr;
  c.fvf = savedFvf;
  c.layout = savedLayout;
  c.key = savedKey;
  c.program = savedProgram;
  // ComputeKey cleared this flag for the borrowed format, and states may have changed since the
  // restored key was computed, so the next draw must compute it again.
  c.keyDirty = true;
  if (c.OnWorker()) c.FenceIfWorker();
  return ok ? S_OK : InvalidCall;
}

// Counts prebuilt programs too, but no failed builds, as those never enter the cache.
std::size_t Device::GetProgramCount() const {
  return core_->programs.size();
}

}  // namespace platform::gpu
