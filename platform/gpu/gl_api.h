// The OpenGL 3.3 core entry points the device uses, loaded through SDL once a context exists.
// Internal to platform/gpu.
#pragma once

#include <GL/glcorearb.h>

namespace platform::gpu::detail {

// Holds the OpenGL functions as plain pointers, each named after its GL function without the
// prefix, so gl.Clear(mask) calls glClear. They start out null and are filled by LoadGl, which
// needs a current context, and calling one before that is a call through null. A new function
// needs both a field here and a Load line in LoadGl; with the field alone it stays null while
// LoadGl still reports success. ReadGlExtensions works through the loaded table and returns a
// small set of flags, so it comes after LoadGl.
struct GlFunctions {
  // Reading an error also clears it, so a check covers the calls made since the previous read.
  // RunProbe relies on this to test one depth format after another.
  PFNGLGETERRORPROC GetError = nullptr;
  PFNGLGETSTRINGPROC GetString = nullptr;
  // Takes an index from 0 to GL_NUM_EXTENSIONS - 1 and returns one extension name at a time.
  PFNGLGETSTRINGIPROC GetStringi = nullptr;
  PFNGLGETINTEGERVPROC GetIntegerv = nullptr;
  PFNGLGETFLOATVPROC GetFloatv = nullptr;
  PFNGLENABLEPROC Enable = nullptr;
  PFNGLDISABLEPROC Disable = nullptr;
  PFNGLDEPTHFUNCPROC DepthFunc = nullptr;
  PFNGLDEPTHMASKPROC DepthMask = nullptr;
  PFNGLDEPTHRANGEPROC DepthRange = nullptr;
  PFNGLBLENDFUNCPROC BlendFunc = nullptr;
  PFNGLBLENDFUNCSEPARATEPROC BlendFuncSeparate = nullptr;
  PFNGLBLENDEQUATIONPROC BlendEquation = nullptr;
  PFNGLBLENDCOLORPROC BlendColor = nullptr;
  PFNGLCULLFACEPROC CullFace = nullptr;
  PFNGLFRONTFACEPROC FrontFace = nullptr;
  PFNGLPOLYGONMODEPROC PolygonMode = nullptr;
  PFNGLCOLORMASKPROC ColorMask = nullptr;
  PFNGLVIEWPORTPROC Viewport = nullptr;
  PFNGLSCISSORPROC Scissor = nullptr;
  PFNGLCLEARCOLORPROC ClearColor = nullptr;
  PFNGLCLEARDEPTHPROC ClearDepth = nullptr;
  PFNGLCLEARSTENCILPROC ClearStencil = nullptr;
  PFNGLCLEARPROC Clear = nullptr;
  PFNGLSTENCILFUNCPROC StencilFunc = nullptr;
  PFNGLSTENCILOPPROC StencilOp = nullptr;
  PFNGLSTENCILMASKPROC StencilMask = nullptr;
  PFNGLPROVOKINGVERTEXPROC ProvokingVertex = nullptr;
  PFNGLPIXELSTOREIPROC PixelStorei = nullptr;
  PFNGLREADPIXELSPROC ReadPixels = nullptr;
  PFNGLREADBUFFERPROC ReadBuffer = nullptr;
  PFNGLDRAWBUFFERPROC DrawBuffer = nullptr;
  PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC GetFramebufferAttachmentParameteriv = nullptr;
  // GL 4.5 or GL_ARB_clip_control; null where the driver has neither.
  PFNGLCLIPCONTROLPROC ClipControl = nullptr;
  PFNGLGENBUFFERSPROC GenBuffers = nullptr;
  PFNGLDELETEBUFFERSPROC DeleteBuffers = nullptr;
  PFNGLBINDBUFFERPROC BindBuffer = nullptr;
  PFNGLBUFFERDATAPROC BufferData = nullptr;
  PFNGLBUFFERSUBDATAPROC BufferSubData = nullptr;
  PFNGLMAPBUFFERRANGEPROC MapBufferRange = nullptr;
  // Can return GL_FALSE, which means the buffer's contents were lost while mapped and have to be
  // written again.
  PFNGLUNMAPBUFFERPROC UnmapBuffer = nullptr;
  PFNGLGENVERTEXARRAYSPROC GenVertexArrays = nullptr;
  PFNGLDELETEVERTEXARRAYSPROC DeleteVertexArrays = nullptr;
  PFNGLBINDVERTEXARRAYPROC BindVertexArray = nullptr;
  PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray = nullptr;
  PFNGLDISABLEVERTEXATTRIBARRAYPROC DisableVertexAttribArray = nullptr;
  PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer = nullptr;
  // Sets the constant value a vertex attribute has while its array is disabled.
  PFNGLVERTEXATTRIB4FPROC VertexAttrib4f = nullptr;
  PFNGLGENTEXTURESPROC GenTextures = nullptr;
  PFNGLDELETETEXTURESPROC DeleteTextures = nullptr;
  PFNGLBINDTEXTUREPROC BindTexture = nullptr;
  PFNGLACTIVETEXTUREPROC ActiveTexture = nullptr;
  PFNGLTEXIMAGE2DPROC TexImage2D = nullptr;
  PFNGLTEXSUBIMAGE2DPROC TexSubImage2D = nullptr;
  PFNGLCOMPRESSEDTEXIMAGE2DPROC CompressedTexImage2D = nullptr;
  PFNGLTEXPARAMETERIPROC TexParameteri = nullptr;
  PFNGLTEXPARAMETERIVPROC TexParameteriv = nullptr;
  PFNGLGETTEXIMAGEPROC GetTexImage = nullptr;
  PFNGLGENERATEMIPMAPPROC GenerateMipmap = nullptr;
  PFNGLGENSAMPLERSPROC GenSamplers = nullptr;
  PFNGLDELETESAMPLERSPROC DeleteSamplers = nullptr;
  PFNGLBINDSAMPLERPROC BindSampler = nullptr;
  PFNGLSAMPLERPARAMETERIPROC SamplerParameteri = nullptr;
  PFNGLSAMPLERPARAMETERFPROC SamplerParameterf = nullptr;
  PFNGLSAMPLERPARAMETERFVPROC SamplerParameterfv = nullptr;
  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
  PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer = nullptr;
  PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
  PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage = nullptr;
  PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC RenderbufferStorageMultisample = nullptr;
  // Called in two steps: first for GL_NUM_SAMPLE_COUNTS, then for GL_SAMPLES with a buffer of that
  // many entries.
  PFNGLGETINTERNALFORMATIVPROC GetInternalformativ = nullptr;
  PFNGLCREATESHADERPROC CreateShader = nullptr;
  PFNGLDELETESHADERPROC DeleteShader = nullptr;
  PFNGLSHADERSOURCEPROC ShaderSource = nullptr;
  PFNGLCOMPILESHADERPROC CompileShader = nullptr;
  PFNGLGETSHADERIVPROC GetShaderiv = nullptr;
  PFNGLGETSHADERINFOLOGPROC GetShaderInfoLog = nullptr;
  PFNGLCREATEPROGRAMPROC CreateProgram = nullptr;
  PFNGLDELETEPROGRAMPROC DeleteProgram = nullptr;
  PFNGLATTACHSHADERPROC AttachShader = nullptr;
  PFNGLLINKPROGRAMPROC LinkProgram = nullptr;
  PFNGLGETPROGRAMIVPROC GetProgramiv = nullptr;
  PFNGLGETPROGRAMINFOLOGPROC GetProgramInfoLog = nullptr;
  PFNGLUSEPROGRAMPROC UseProgram = nullptr;
  // Takes effect at the next LinkProgram, so it has to be called before linking; a program that is
  // already linked keeps its locations.
  PFNGLBINDATTRIBLOCATIONPROC BindAttribLocation = nullptr;
  // As with attributes, the output binding counts only from the next link.
  PFNGLBINDFRAGDATALOCATIONPROC BindFragDataLocation = nullptr;
  PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation = nullptr;
  PFNGLUNIFORM1IPROC Uniform1i = nullptr;
  PFNGLUNIFORM1FPROC Uniform1f = nullptr;
  PFNGLUNIFORM2FPROC Uniform2f = nullptr;
  PFNGLUNIFORM3FPROC Uniform3f = nullptr;
  PFNGLUNIFORM4FPROC Uniform4f = nullptr;
  PFNGLUNIFORM1FVPROC Uniform1fv = nullptr;
  PFNGLUNIFORM3FVPROC Uniform3fv = nullptr;
  PFNGLUNIFORM4FVPROC Uniform4fv = nullptr;
  PFNGLUNIFORMMATRIX3FVPROC UniformMatrix3fv = nullptr;
  PFNGLUNIFORMMATRIX4FVPROC UniformMatrix4fv = nullptr;
  PFNGLDRAWARRAYSPROC DrawArrays = nullptr;
  PFNGLDRAWELEMENTSPROC DrawElements = nullptr;
  // Adds the base to each index after it is read: index 3 with base 100 fetches vertex 103.
  // Several meshes can so share one vertex buffer without rewriting their indices.
  PFNGLDRAWELEMENTSBASEVERTEXPROC DrawElementsBaseVertex = nullptr;
  // The sync object it returns belongs to the caller, who releases it with DeleteSync.
  PFNGLFENCESYNCPROC FenceSync = nullptr;
  PFNGLCLIENTWAITSYNCPROC ClientWaitSync = nullptr;
  PFNGLWAITSYNCPROC WaitSync = nullptr;
  PFNGLDELETESYNCPROC DeleteSync = nullptr;
  PFNGLFLUSHPROC Flush = nullptr;
  PFNGLFINISHPROC Finish = nullptr;
};

// The loaded entry points; valid after LoadGl succeeded.
extern GlFunctions gl;
// Loads every entry point from the current context; false when one is missing.
bool LoadGl();

// The extensions the device makes use of, among those the current context names.
struct GlExtensions {
  // Set by GL_EXT_texture_compression_s3tc alone.
  bool s3tc = false;
  // While this is false, RunProbe doesn't query the anisotropy limit, because the enum is only
  // known to drivers that have the feature.
  bool anisotropy = false;
  // Reflects extension names only. GL 4.4 made the mirror-once mode core, so RunProbe also turns
  // its own flag on by version; code that reads this field directly has to make that check itself.
  bool mirrorOnce = false;
};
// Queries the driver on each call and keeps nothing, so callers store the result, as RunProbe
// does.
GlExtensions ReadGlExtensions();

}  // namespace platform::gpu::detail
