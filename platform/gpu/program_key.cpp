// GLSL generation for the fixed-function pipeline: vertex transform, Gouraud lighting with up to eight
// lights, vertex and table fog, texture-coordinate selection and transforms, the texture stage
// cascade, specular add, alpha test.
#include "platform/gpu/program_key.h"

#include <string>

#include "platform/gpu/types.h"

namespace platform::gpu::detail {

// Hashes the raw bytes of the key, padding included. Keys with equal fields hash alike only if
// their padding bytes match too, so a key must be zeroed before its fields are set.
std::size_t ProgramKeyHash::operator()(const ProgramKey& key) const {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&key);
  std::uint64_t hash = 1469598103934665603ull;
  for (std::size_t i = 0; i < sizeof key; ++i) {
    // XOR before multiply lets each byte influence the later rounds, so the same bytes in a
    // different order normally give a different hash.
    hash ^= bytes[i];
    hash *= 1099511628211ull;
  }
  return static_cast<std::size_t>(hash);
}

namespace {

std::string N(int value) {
  return std::to_string(value);
}

// Colour source of a material component: the vertex colour when asked for and present.
std::string MaterialColour(const ProgramKey& key, int source, const char* materialUniform) {
  // A vertex colour is named only when the vertex has it, because aDiffuse and aSpecular are
  // declared under the same flags. A request for a missing one falls back to the material uniform.
  if (key.colorVertex) {
    if (source == static_cast<int>(MaterialSource::Color1) && key.hasDiffuse) return "aDiffuse";
    if (source == static_cast<int>(MaterialSource::Color2) && key.hasSpecular) return "aSpecular";
  }
  return materialUniform;
}

// Decides in both shaders whether the stage has a vTex varying, so the outputs of one match the
// inputs of the other.
bool StageSamples(const StageKey& stage) {
  return stage.textureKind != 0;
}

// Masking drops the complement and alpha-replicate bits, so a modified texture argument still
// counts as a texture.
bool IsTexture(std::uint8_t arg) {
  return (arg & ta::SelectMask) == ta::Texture;
}

// Whether an operation reads the stage's texture through one of the arguments it uses.
bool ReadsTexture(std::uint8_t op, std::uint8_t arg0, std::uint8_t arg1, std::uint8_t arg2) {
  // Only arguments that Operation would use for the op count. SelectArg1 with a texture in arg2,
  // for example, does not read the texture.
  switch (static_cast<TextureOp>(op)) {
    case TextureOp::Disable:
      return false;
    case TextureOp::SelectArg1:
      return IsTexture(arg1);
    case TextureOp::SelectArg2:
      return IsTexture(arg2);
    case TextureOp::BlendTextureAlpha:
      return true;
    case TextureOp::MultiplyAdd:
    case TextureOp::Lerp:
      return IsTexture(arg0) || IsTexture(arg1) || IsTexture(arg2);
    default:
      return IsTexture(arg1) || IsTexture(arg2);
  }
}

// Returns the name of a GLSL variable or uniform. "t" plus the stage number is the sample that
// FragmentShader declares just before the stage's operation.
std::string ArgSource(std::uint8_t arg, int stage) {
  switch (arg & ta::SelectMask) {
    case ta::Diffuse:
      return "vDiffuse";
    case ta::Current:
      return "current";
    case ta::Texture:
      return "t" + N(stage);
    case ta::TFactor:
      return "uTFactor";
    case ta::Specular:
      return "vSpecular";
    case ta::Temp:
      return "temp";
    case ta::Constant:
      return "uStageConstant[" + N(stage) + "]";
    default:
      return "current";
  }
}

// The argument as a vec4 with its modifiers applied.
std::string Arg(std::uint8_t arg, int stage) {
  std::string value = ArgSource(arg, stage);
  // Replication comes first, so with both modifiers the result is one minus alpha in all channels:
  // "(vec4(1.0) - vec4((t0).a))".
  if (arg & ta::AlphaReplicate) value = "vec4((" + value + ").a)";
  if (arg & ta::Complement) value = "(vec4(1.0) - " + value + ")";
  return value;
}

// Expression of a stage operation on arguments of the given swizzle (".rgb" or ".a").
std::string Operation(std::uint8_t op, const std::string& a0, const std::string& a1, const std::string& a2,
                      const std::string& swizzle, int stage) {
  // The parentheses make the swizzle apply to the whole argument, which may itself be an
  // expression.
  const std::string x0 = "(" + a0 + ")" + swizzle, x1 = "(" + a1 + ")" + swizzle,
                    x2 = "(" + a2 + ")" + swizzle;
  // The weight belongs to the first argument: a weight of 0.25 gives a quarter of arg1 and three
  // quarters of arg2.
  auto blend = [&](const std::string& alpha) { return "mix(" + x2 + ", " + x1 + ", " + alpha + ")"; };
  switch (static_cast<TextureOp>(op)) {
    case TextureOp::SelectArg1:
      return x1;
    case TextureOp::SelectArg2:
      return x2;
    case TextureOp::Modulate:
      return x1 + " * " + x2;
    case TextureOp::Modulate2x:
      return x1 + " * " + x2 + " * 2.0";
    case TextureOp::Modulate4x:
      return x1 + " * " + x2 + " * 4.0";
    case TextureOp::Add:
      return x1 + " + " + x2;
    case TextureOp::AddSigned:
      return x1 + " + " + x2 + " - 0.5";
    case TextureOp::AddSigned2x:
      return "(" + x1 + " + " + x2 + " - 0.5) * 2.0";
    case TextureOp::Subtract:
      return x1 + " - " + x2;
    case TextureOp::AddSmooth:
      return x1 + " + " + x2 + " - " + x1 + " * " + x2;
    case TextureOp::BlendDiffuseAlpha:
      return blend("vDiffuse.a");
    case TextureOp::BlendTextureAlpha:
      return blend("t" + N(stage) + ".a");
    case TextureOp::BlendFactorAlpha:
      return blend("uTFactor.a");
    case TextureOp::BlendCurrentAlpha:
      return blend("current.a");
    // Uses the rgb of both arguments even when alpha is wanted. Each channel is re-centred from
    // 0..1 around zero; two arguments of (0.5, 0.5, 1.0) give 4 * 0.25 = 1.
    case TextureOp::DotProduct3: {
      const std::string d = "clamp(4.0 * dot((" + a1 + ").rgb - 0.5, (" + a2 + ").rgb - 0.5), 0.0, 1.0)";
      return swizzle == ".a" ? d : "vec3(" + d + ")";
    }
    case TextureOp::MultiplyAdd:
      return x0 + " + " + x1 + " * " + x2;
    case TextureOp::Lerp:
      return "mix(" + x2 + ", " + x1 + ", " + x0 + ")";
    default:
      return x1;
  }
}

// Appends to s, which the caller has emptied: #version has to come before any other GLSL
// statement. State that changes the code is taken from the key; changing values such as matrices
// and colours arrive as uniforms.
void VertexShader(const ProgramKey& key, std::string& s) {
  const char* interp = key.flatShade ? "flat " : "";
  s += "#version 330 core\n";
  s += "layout(location = 0) in vec4 aPosition;\n";
  if (key.hasNormal) s += "layout(location = 2) in vec3 aNormal;\n";
  if (key.hasPointSize) s += "layout(location = 3) in float aPointSize;\n";
  if (key.hasDiffuse) s += "layout(location = 4) in vec4 aDiffuse;\n";
  if (key.hasSpecular) s += "layout(location = 5) in vec4 aSpecular;\n";
  // Stages may share a coordinate set, so sets are collected first and each is declared once.
  // Stages 0 and 1 both reading set 0 yield a single aTex0. Stages with generated coordinates need
  // no attribute.
  bool setUsed[8] = {};
  for (int i = 0; i < key.stageCount; ++i)
    if (StageSamples(key.stages[i]) && key.stages[i].texGen == 0)
      setUsed[key.stages[i].texCoordSet & 7] = true;
  for (int n = 0; n < 8; ++n)
    if (setUsed[n]) s += "layout(location = " + N(AttribTexCoord0 + n) + ") in vec4 aTex" + N(n) + ";\n";
  // These uniforms are declared whatever the key says. The linker may drop those the code does not
  // use, and their location is then -1, which glUniform calls ignore.
  s += "uniform mat4 uWvp;\nuniform mat4 uWv;\nuniform mat3 uNormalMatrix;\nuniform vec4 uViewport;\n";
  // Material colours, power and the ambient state travel as one array.
  s += "uniform vec4 uMaterial[6];\n#define uMatDiffuse uMaterial[0]\n#define uMatAmbient uMaterial[1]\n";
  s += "#define uMatSpecular uMaterial[2]\n#define uMatEmissive uMaterial[3]\n#define uMatPower "
       "uMaterial[4].x\n";
  s += "#define uAmbient uMaterial[5]\n";
  s += "uniform vec4 uLightDiffuse[8];\nuniform vec4 uLightSpecular[8];\nuniform vec4 uLightAmbient[8];\n";
  s += "uniform vec3 uLightPosition[8];\nuniform vec3 uLightDirection[8];\nuniform vec4 "
       "uLightAttenuation[8];\n";
  s += "uniform vec3 uLightSpot[8];\nuniform vec4 uFogParams;\nuniform mat4 uTexMatrix[8];\nuniform vec3 "
       "uPointSize;\n";
  // The std::string is needed to start the concatenation, as two character pointers cannot be
  // added.
  s += std::string(interp) + "out vec4 vDiffuse;\n" + interp + "out vec4 vSpecular;\n";
  for (int i = 0; i < key.stageCount; ++i)
    if (StageSamples(key.stages[i])) s += "out vec4 vTex" + N(i) + ";\n";
  // Table fog is computed per pixel and needs no varying. The same condition guards the
  // computation below and the fragment shader's input, and the three must stay in step.
  if (key.fogEnable && !key.fogTable) s += "out float vFog;\n";

  s += "void main() {\n";
  if (key.pretransformed) {
    // The position's w holds the reciprocal of the clip w; zero is treated as w = 1 to avoid a
    // division by zero.
    s += "  float w = aPosition.w == 0.0 ? 1.0 : 1.0 / aPosition.w;\n";
    // Turns pixel coordinates into -1..1. The half pixel moves integer coordinates onto GL's pixel
    // centres: with a viewport at 0 and 640 wide, x = 0 becomes 1/640 - 1, the centre of the first
    // column.
    s += "  vec2 ndc = vec2((aPosition.x + 0.5 - uViewport.x) / uViewport.z, (aPosition.y + 0.5 - "
         "uViewport.y) / "
         "uViewport.w) * 2.0 - 1.0;\n";
    // Multiplying by w cancels GL's own perspective division while keeping w for
    // perspective-correct interpolation.
    s += "  gl_Position = vec4(ndc * w, (aPosition.z * 2.0 - 1.0) * w, w);\n";
    s += "  vec4 eye = vec4(aPosition.xy, aPosition.z, 1.0);\n";
  } else {
    s += "  vec4 pos = vec4(aPosition.xyz, 1.0);\n";
    s += "  vec4 clip = uWvp * pos;\n";
    s += "  vec4 eye = uWv * pos;\n";
    // Rows are stored top first, so y is mirrored; pixel centres sit on integer coordinates; depth 0..1.
    s += "  clip.y = -clip.y;\n";
    // Adds half a pixel, which is 1/width in a range 2 units wide. Scaling by clip.w makes the
    // shift survive the perspective division.
    s += "  clip.xy += vec2(1.0 / uViewport.z, 1.0 / uViewport.w) * clip.w;\n";
    // Maps depth from 0..w to GL's -w..w.
    s += "  clip.z = clip.z * 2.0 - clip.w;\n";
    s += "  gl_Position = clip;\n";
  }
  // With a zero normal every light's diffuse and specular share is zero, leaving only the ambient
  // and emissive terms.
  s += key.hasNormal ? "  vec3 normal = uNormalMatrix * aNormal;\n" : "  vec3 normal = vec3(0.0);\n";
  // Skipped for the zero vector above, as normalising it is undefined.
  if (key.normalizeNormals && key.hasNormal) s += "  normal = normalize(normal);\n";

  // Pretransformed vertices have no usable eye-space position, so they take their colours directly
  // even when lighting is on.
  if (key.lighting && !key.pretransformed) {
    const std::string md = MaterialColour(key, key.diffuseSource, "uMatDiffuse");
    const std::string ma = MaterialColour(key, key.ambientSource, "uMatAmbient");
    const std::string ms = MaterialColour(key, key.specularSource, "uMatSpecular");
    const std::string me = MaterialColour(key, key.emissiveSource, "uMatEmissive");
    s += "  vec3 accAmbient = vec3(0.0), accDiffuse = vec3(0.0), accSpecular = vec3(0.0);\n";
    // View space looks along +z, so the fixed direction to the viewer is -z. Only the local viewer
    // depends on the vertex position.
    s += key.localViewer ? "  vec3 toViewer = normalize(-eye.xyz);\n"
                         : "  vec3 toViewer = vec3(0.0, 0.0, -1.0);\n";
    // The light types are part of the key, so the loop is unrolled here and an unused slot (0)
    // costs nothing in the shader.
    for (int i = 0; i < 8; ++i) {
      const int type = key.lights[i];
      if (!type) continue;
      const std::string I = "[" + N(i) + "]";
      // The braces give each light its own scope, so L, att and the others can be declared again
      // for the next one.
      s += "  {\n    vec3 L;\n    float att = 1.0;\n";
      if (type == static_cast<int>(LightType::Directional)) {
        s += "    L = -uLightDirection" + I + ";\n";
      } else {
        s += "    vec3 d = uLightPosition" + I + " - eye.xyz;\n    float dist = length(d);\n";
        // A vertex exactly at the light has no direction to it; the fallback avoids dividing by
        // zero.
        s += "    L = dist > 0.0 ? d / dist : vec3(0.0, 0.0, -1.0);\n";
        s += "    vec4 a = uLightAttenuation" + I + ";\n";
        // With factors (1, 0, 0.01) and a distance of 10, den is 2 and the light is halved. Beyond
        // a.w it contributes nothing.
        s += "    float den = a.x + a.y * dist + a.z * dist * dist;\n";
        s += "    att = dist > a.w ? 0.0 : (den > 0.0 ? 1.0 / den : 1.0);\n";
        if (type == static_cast<int>(LightType::Spot)) {
          s += "    vec3 sp = uLightSpot" + I + ";\n";
          s += "    float rho = dot(-L, uLightDirection" + I + ");\n";
          // rho is the cosine of the angle off the light's axis: full strength above sp.x, none at
          // or below sp.y, a power curve between. With sp = (0.9, 0.7, 1), a rho of 0.8 gives 0.5.
          // The 1e-6 guards against equal limits.
          s += "    att *= rho > sp.x ? 1.0 : (rho <= sp.y ? 0.0 : pow(max((rho - sp.y) / max(sp.x - sp.y, "
               "1e-6), "
               "0.0), sp.z));\n";
        }
      }
      // Ambient light is attenuated but ignores the surface's facing; diffuse scales with ndl.
      s += "    float ndl = max(dot(normal, L), 0.0);\n";
      s += "    accAmbient += att * uLightAmbient" + I + ".rgb;\n";
      s += "    accDiffuse += att * ndl * uLightDiffuse" + I + ".rgb;\n";
      // The ndl test keeps highlights off surfaces that face away from the light.
      if (key.specular) {
        s += "    if (ndl > 0.0) {\n      vec3 h = normalize(L + toViewer);\n";
        s += "      accSpecular += att * pow(max(dot(normal, h), 0.0), uMatPower) * uLightSpecular" + I +
             ".rgb;\n    }\n";
      }
      s += "  }\n";
    }
    s += "  vec4 md = " + md + ";\n";
    // Alpha comes from the diffuse source alone; the lights do not change it. The sum is clamped
    // once, after all lights are added.
    s += "  vDiffuse = vec4(clamp((" + me + ").rgb + (" + ma +
         ").rgb * (uAmbient.rgb + accAmbient) + md.rgb * accDiffuse, 0.0, 1.0), md.a);\n";
    s += "  vSpecular = vec4(clamp((" + ms + ").rgb * accSpecular, 0.0, 1.0), (" + ms + ").a);\n";
  } else {
    // Without vertex colours the diffuse is opaque white and the specular is zero, neutral for
    // modulating and adding.
    s += key.hasDiffuse ? "  vDiffuse = aDiffuse;\n" : "  vDiffuse = vec4(1.0);\n";
    s += key.hasSpecular ? "  vSpecular = aSpecular;\n" : "  vSpecular = vec4(0.0);\n";
  }

  if (key.fogEnable && !key.fogTable) {
    if (key.fogVertex && !key.pretransformed) {
      s += key.rangeFog ? "  float fogDepth = length(eye.xyz);\n" : "  float fogDepth = eye.z;\n";
      // The factor is 1 for no fog and 0 for full fog. In the linear case, uFogParams.y = 100 and
      // w = 1/80 give (100 - 60) / 80 = 0.5 at depth 60.
      switch (static_cast<FogMode>(key.fogVertex)) {
        case FogMode::Linear:
          s += "  vFog = (uFogParams.y - fogDepth) * uFogParams.w;\n";
          break;
        case FogMode::Exp:
          s += "  vFog = exp(-fogDepth * uFogParams.z);\n";
          break;
        default:
          s += "  vFog = exp(-(fogDepth * uFogParams.z) * (fogDepth * uFogParams.z));\n";
          break;
      }
      s += "  vFog = clamp(vFog, 0.0, 1.0);\n";
    } else {
      // With no vertex fog mode, or with pretransformed vertices, the factor is the vertex's own
      // specular alpha. It is read from the attribute, not from vSpecular, which lighting may have
      // replaced.
      s += key.hasSpecular ? "  vFog = aSpecular.a;\n" : "  vFog = 1.0;\n";
    }
  }

  for (int i = 0; i < key.stageCount; ++i) {
    const StageKey& st = key.stages[i];
    if (!StageSamples(st)) continue;
    const std::string set = "aTex" + N(st.texCoordSet & 7);
    std::string source;
    switch (st.texGen) {
      case 1:
        source = "vec4(normal, 1.0)";
        break;
      case 2:
        source = "vec4(eye.xyz, 1.0)";
        break;
      case 3:
        source = "vec4(reflect(normalize(eye.xyz), normal), 1.0)";
        break;
      default:
        // Missing components are filled so that a 1 follows the last supplied one. For two floats
        // that is (x, y, 1, 0), which lets the matrix's third column act as a translation.
        switch (st.sourceFloats) {
          case 1:
            source = "vec4(" + set + ".x, 1.0, 0.0, 0.0)";
            break;
          case 2:
            source = "vec4(" + set + ".xy, 1.0, 0.0)";
            break;
          case 3:
            source = "vec4(" + set + ".xyz, 1.0)";
            break;
          case 4:
            source = set;
            break;
          default:
            source = "vec4(0.0, 0.0, 0.0, 1.0)";
            break;
        }
    }
    if (st.transformCount) source = "uTexMatrix[" + N(i) + "] * " + source;
    s += "  vTex" + N(i) + " = " + source + ";\n";
  }
  // gl_PointSize takes effect only while GL_PROGRAM_POINT_SIZE is enabled. y and z are the lower
  // and upper limits.
  if (key.hasPointSize)
    s += "  gl_PointSize = clamp(aPointSize, uPointSize.y, uPointSize.z);\n";
  else
    s += "  gl_PointSize = clamp(uPointSize.x, uPointSize.y, uPointSize.z);\n";
  s += "}\n";
}

// Order matters here: texture stages, specular add, alpha test, then fog, so fog also covers the
// added highlights.
void FragmentShader(const ProgramKey& key, std::string& s) {
  const char* interp = key.flatShade ? "flat " : "";
  s += "#version 330 core\n";
  s += std::string(interp) + "in vec4 vDiffuse;\n" + interp + "in vec4 vSpecular;\n";
  for (int i = 0; i < key.stageCount; ++i) {
    if (!StageSamples(key.stages[i])) continue;
    s += "in vec4 vTex" + N(i) + ";\n";
    s += std::string("uniform ") + (key.stages[i].textureKind == 2 ? "samplerCube" : "sampler2D") +
         " uTexture" + N(i) + ";\n";
  }
  if (key.fogEnable && !key.fogTable) s += "in float vFog;\n";
  s += "uniform vec4 uTFactor;\nuniform vec4 uStageConstant[8];\nuniform vec4 uFogColor;\nuniform vec4 "
       "uFogParams;\n";
  s += "uniform float uFogW;\nuniform float uAlphaRef;\n";
  s += "out vec4 fragColor;\n";
  // The first stage sees the diffuse colour as its current value; with no stages at all, that
  // colour passes straight on.
  s += "void main() {\n  vec4 current = vDiffuse;\n  vec4 temp = vec4(0.0);\n";
  for (int i = 0; i < key.stageCount; ++i) {
    const StageKey& st = key.stages[i];
    const std::string I = N(i);
    if (StageSamples(st)) {
      std::string coords;
      if (key.pointSprite) {
        coords = "gl_PointCoord";
      } else if (st.textureKind == 2) {
        coords = st.projected && st.transformCount >= 2
                     ? "vTex" + I + ".xyz / vTex" + I + "[" + N(st.transformCount - 1) + "]"
                     : "vTex" + I + ".xyz";
      } else {
        // Projection divides by the last component the transform produces: a count of 3 divides by
        // element 2. Counts below 2 leave the coordinates undivided.
        coords = st.projected && st.transformCount >= 2
                     ? "vTex" + I + ".xy / vTex" + I + "[" + N(st.transformCount - 1) + "]"
                     : "vTex" + I + ".xy";
      }
      s += "  vec4 t" + I + " = texture(uTexture" + I + ", " + coords + ");\n";
    } else {
      // Keeps the name declared, because the operation's text may still mention it.
      s += "  vec4 t" + I + " = vec4(1.0);\n";
    }
    // A stage with no texture passes the current colour (alpha) on wherever its operation reads the
    // texture, so untextured drawing shows the vertex colour and alpha.
    const bool noTexture = !StageSamples(st);
    // Colour and alpha are judged separately, as one may read the texture while the other does
    // not.
    const bool colourReadsTexture = ReadsTexture(st.colorOp, st.colorArg0, st.colorArg1, st.colorArg2);
    const bool alphaReadsTexture = ReadsTexture(st.alphaOp, st.alphaArg0, st.alphaArg1, st.alphaArg2);
    std::string c =
        Operation(st.colorOp, Arg(st.colorArg0, i), Arg(st.colorArg1, i), Arg(st.colorArg2, i), ".rgb", i);
    if (noTexture && colourReadsTexture) c = "current.rgb";
    std::string a;
    // A dot product in the colour operation also fills alpha, and the stage's alpha operation is
    // ignored.
    if (st.colorOp == static_cast<std::uint8_t>(TextureOp::DotProduct3)) {
      a = noTexture && colourReadsTexture ? "current.a"
                                          : Operation(st.colorOp, Arg(st.colorArg0, i), Arg(st.colorArg1, i),
                                                      Arg(st.colorArg2, i), ".a", i);
    } else if (st.alphaOp == static_cast<std::uint8_t>(TextureOp::Disable) || st.alphaOp == 0 ||
               (noTexture && alphaReadsTexture)) {
      a = "current.a";
    } else {
      a = Operation(st.alphaOp, Arg(st.alphaArg0, i), Arg(st.alphaArg1, i), Arg(st.alphaArg2, i), ".a", i);
    }
    // Both results are computed before the assignment, so alpha still sees the old current colour.
    // The block scope lets every stage reuse the names c and a.
    s += "  {\n    vec3 c = " + c + ";\n    float a = " + a + ";\n";
    s +=
        std::string("    ") + (st.resultTemp ? "temp" : "current") + " = clamp(vec4(c, a), 0.0, 1.0);\n  }\n";
  }
  if (key.specular) s += "  current.rgb = clamp(current.rgb + vSpecular.rgb, 0.0, 1.0);\n";
  if (key.alphaFunc) {
    // Indexed by the comparison function's number; only entries 2..7 reach the shader text, as
    // Never and Always are handled without a comparison.
    static const char* Compare[] = {"false", "false", "<", "==", "<=", ">", "!=", ">=", "true"};
    const int f = key.alphaFunc;
    if (f == static_cast<int>(CmpFunc::Never)) {
      s += "  discard;\n";
    } else if (f != static_cast<int>(CmpFunc::Always) && f >= 2 && f <= 7) {
      // Compares in whole 8-bit steps, so uAlphaRef must be on a 0..255 scale: an alpha of 0.5
      // becomes 128.
      s += "  float alpha8 = floor(current.a * 255.0 + 0.5);\n";
      s += std::string("  if (!(alpha8 ") + Compare[f] + " uAlphaRef)) discard;\n";
    }
  }
  if (key.fogEnable) {
    if (key.fogTable) {
      // gl_FragCoord.w is the reciprocal of the clip w, so inverting it restores w as the fog
      // depth; otherwise the 0..1 window depth is used.
      s += "  float fogDepth = uFogW > 0.5 ? 1.0 / gl_FragCoord.w : gl_FragCoord.z;\n";
      switch (static_cast<FogMode>(key.fogTable)) {
        case FogMode::Linear:
          s += "  float fog = (uFogParams.y - fogDepth) * uFogParams.w;\n";
          break;
        case FogMode::Exp:
          s += "  float fog = exp(-fogDepth * uFogParams.z);\n";
          break;
        default:
          s += "  float fog = exp(-(fogDepth * uFogParams.z) * (fogDepth * uFogParams.z));\n";
          break;
      }
      s += "  fog = clamp(fog, 0.0, 1.0);\n";
    } else {
      s += "  float fog = vFog;\n";
    }
    // Only rgb is fogged; alpha goes on to blending unchanged.
    s += "  current.rgb = mix(uFogColor.rgb, current.rgb, fog);\n";
  }
  s += "  fragColor = current;\n}\n";
}

}  // namespace

// Clearing first lets callers reuse their strings. The two must be distinct objects, since each
// generator appends to its own.
void GenerateProgramSource(const ProgramKey& key, std::string& vertexSource, std::string& fragmentSource) {
  vertexSource.clear();
  fragmentSource.clear();
  VertexShader(key, vertexSource);
  FragmentShader(key, fragmentSource);
}

}  // namespace platform::gpu::detail
