// Loads the OpenGL entry points through SDL_GL_GetProcAddress.
#include "platform/gpu/gl_api.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <string>

namespace platform::gpu::detail {

// Fills one shared table of OpenGL function pointers and then reads the extension list through
// that same table. LoadGl looks up each name through SDL by way of the Load template, which stores
// the result in its slot and logs a name that comes back null. ReadGlExtensions calls through gl,
// so LoadGl has to have succeeded first, with the context still current. The table is a single
// global, so a later LoadGl overwrites the pointers that every user of it calls through.
GlFunctions gl;

namespace {
// T is deduced from the slot, so the cast gives the pointer the signature declared in GlFunctions.
// The compiler can't check that the name belongs to the slot: a wrong string beside a slot still
// compiles and would call another function with the wrong arguments.
template <typename T>
bool Load(T& slot, const char* name) {
  // The slot is overwritten even when the lookup fails, so a reload never keeps a pointer from an
  // earlier context.
  slot = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
  if (!slot) std::fprintf(stderr, "gpu: missing GL entry point %s\n", name);
  return slot != nullptr;
}
}  // namespace

// Needs a current context, because SDL resolves the names against the driver behind it. After a
// false result the table is partly filled: slots that resolved keep their pointers and the missing
// ones are null.
bool LoadGl() {
  bool ok = true;
  // The &= form still evaluates Load when ok is already false, where && would stop at the first
  // failure. One run therefore logs every missing required name, and a single failure keeps ok
  // false to the end.
  ok &= Load(gl.GetError, "glGetError");
  ok &= Load(gl.GetString, "glGetString");
  ok &= Load(gl.GetStringi, "glGetStringi");
  ok &= Load(gl.GetIntegerv, "glGetIntegerv");
  ok &= Load(gl.GetFloatv, "glGetFloatv");
  ok &= Load(gl.Enable, "glEnable");
  ok &= Load(gl.Disable, "glDisable");
  ok &= Load(gl.DepthFunc, "glDepthFunc");
  ok &= Load(gl.DepthMask, "glDepthMask");
  ok &= Load(gl.DepthRange, "glDepthRange");
  ok &= Load(gl.BlendFunc, "glBlendFunc");
  ok &= Load(gl.BlendFuncSeparate, "glBlendFuncSeparate");
  ok &= Load(gl.BlendEquation, "glBlendEquation");
  ok &= Load(gl.BlendColor, "glBlendColor");
  ok &= Load(gl.CullFace, "glCullFace");
  ok &= Load(gl.FrontFace, "glFrontFace");
  ok &= Load(gl.PolygonMode, "glPolygonMode");
  ok &= Load(gl.ColorMask, "glColorMask");
  ok &= Load(gl.Viewport, "glViewport");
  ok &= Load(gl.Scissor, "glScissor");
  ok &= Load(gl.ClearColor, "glClearColor");
  ok &= Load(gl.ClearDepth, "glClearDepth");
  ok &= Load(gl.ClearStencil, "glClearStencil");
  ok &= Load(gl.Clear, "glClear");
  ok &= Load(gl.StencilFunc, "glStencilFunc");
  ok &= Load(gl.StencilOp, "glStencilOp");
  ok &= Load(gl.StencilMask, "glStencilMask");
  ok &= Load(gl.ProvokingVertex, "glProvokingVertex");
  ok &= Load(gl.PixelStorei, "glPixelStorei");
  ok &= Load(gl.ReadPixels, "glReadPixels");
  ok &= Load(gl.ReadBuffer, "glReadBuffer");
  ok &= Load(gl.DrawBuffer, "glDrawBuffer");
  ok &= Load(gl.GetFramebufferAttachmentParameteriv, "glGetFramebufferAttachmentParameteriv");
  ok &= Load(gl.GenBuffers, "glGenBuffers");
  ok &= Load(gl.DeleteBuffers, "glDeleteBuffers");
  ok &= Load(gl.BindBuffer, "glBindBuffer");
  ok &= Load(gl.BufferData, "glBufferData");
  ok &= Load(gl.BufferSubData, "glBufferSubData");
  ok &= Load(gl.MapBufferRange, "glMapBufferRange");
  ok &= Load(gl.UnmapBuffer, "glUnmapBuffer");
  ok &= Load(gl.GenVertexArrays, "glGenVertexArrays");
  ok &= Load(gl.DeleteVertexArrays, "glDeleteVertexArrays");
  ok &= Load(gl.BindVertexArray, "glBindVertexArray");
  ok &= Load(gl.EnableVertexAttribArray, "glEnableVertexAttribArray");
  ok &= Load(gl.DisableVertexAttribArray, "glDisableVertexAttribArray");
  ok &= Load(gl.VertexAttribPointer, "glVertexAttribPointer");
  ok &= Load(gl.VertexAttrib4f, "glVertexAttrib4f");
  ok &= Load(gl.GenTextures, "glGenTextures");
  ok &= Load(gl.DeleteTextures, "glDeleteTextures");
  ok &= Load(gl.BindTexture, "glBindTexture");
  ok &= Load(gl.ActiveTexture, "glActiveTexture");
  ok &= Load(gl.TexImage2D, "glTexImage2D");
  ok &= Load(gl.TexSubImage2D, "glTexSubImage2D");
  ok &= Load(gl.CompressedTexImage2D, "glCompressedTexImage2D");
  ok &= Load(gl.TexParameteri, "glTexParameteri");
  ok &= Load(gl.TexParameteriv, "glTexParameteriv");
  ok &= Load(gl.GetTexImage, "glGetTexImage");
  ok &= Load(gl.GenerateMipmap, "glGenerateMipmap");
  ok &= Load(gl.GenSamplers, "glGenSamplers");
  ok &= Load(gl.DeleteSamplers, "glDeleteSamplers");
  ok &= Load(gl.BindSampler, "glBindSampler");
  ok &= Load(gl.SamplerParameteri, "glSamplerParameteri");
  ok &= Load(gl.SamplerParameterf, "glSamplerParameterf");
  ok &= Load(gl.SamplerParameterfv, "glSamplerParameterfv");
  ok &= Load(gl.GenFramebuffers, "glGenFramebuffers");
  ok &= Load(gl.DeleteFramebuffers, "glDeleteFramebuffers");
  ok &= Load(gl.BindFramebuffer, "glBindFramebuffer");
  ok &= Load(gl.FramebufferTexture2D, "glFramebufferTexture2D");
  ok &= Load(gl.FramebufferRenderbuffer, "glFramebufferRenderbuffer");
  ok &= Load(gl.CheckFramebufferStatus, "glCheckFramebufferStatus");
  ok &= Load(gl.BlitFramebuffer, "glBlitFramebuffer");
  ok &= Load(gl.GenRenderbuffers, "glGenRenderbuffers");
  ok &= Load(gl.DeleteRenderbuffers, "glDeleteRenderbuffers");
  ok &= Load(gl.BindRenderbuffer, "glBindRenderbuffer");
  ok &= Load(gl.RenderbufferStorage, "glRenderbufferStorage");
  ok &= Load(gl.RenderbufferStorageMultisample, "glRenderbufferStorageMultisample");
  // Core only from GL 4.2, or supplied by GL_ARB_internalformat_query, yet required here: a 3.3
  // driver that returns null for it fails the whole load. RunProbe takes its sample counts from
  // this call.
  ok &= Load(gl.GetInternalformativ, "glGetInternalformativ");
  ok &= Load(gl.CreateShader, "glCreateShader");
  ok &= Load(gl.DeleteShader, "glDeleteShader");
  ok &= Load(gl.ShaderSource, "glShaderSource");
  ok &= Load(gl.CompileShader, "glCompileShader");
  ok &= Load(gl.GetShaderiv, "glGetShaderiv");
  ok &= Load(gl.GetShaderInfoLog, "glGetShaderInfoLog");
  ok &= Load(gl.CreateProgram, "glCreateProgram");
  ok &= Load(gl.DeleteProgram, "glDeleteProgram");
  ok &= Load(gl.AttachShader, "glAttachShader");
  ok &= Load(gl.LinkProgram, "glLinkProgram");
  ok &= Load(gl.GetProgramiv, "glGetProgramiv");
  ok &= Load(gl.GetProgramInfoLog, "glGetProgramInfoLog");
  ok &= Load(gl.UseProgram, "glUseProgram");
  ok &= Load(gl.BindAttribLocation, "glBindAttribLocation");
  ok &= Load(gl.BindFragDataLocation, "glBindFragDataLocation");
  ok &= Load(gl.GetUniformLocation, "glGetUniformLocation");
  ok &= Load(gl.Uniform1i, "glUniform1i");
  ok &= Load(gl.Uniform1f, "glUniform1f");
  ok &= Load(gl.Uniform2f, "glUniform2f");
  ok &= Load(gl.Uniform3f, "glUniform3f");
  ok &= Load(gl.Uniform4f, "glUniform4f");
  ok &= Load(gl.Uniform1fv, "glUniform1fv");
  ok &= Load(gl.Uniform3fv, "glUniform3fv");
  ok &= Load(gl.Uniform4fv, "glUniform4fv");
  ok &= Load(gl.UniformMatrix3fv, "glUniformMatrix3fv");
  ok &= Load(gl.UniformMatrix4fv, "glUniformMatrix4fv");
  ok &= Load(gl.DrawArrays, "glDrawArrays");
  ok &= Load(gl.DrawElements, "glDrawElements");
  ok &= Load(gl.DrawElementsBaseVertex, "glDrawElementsBaseVertex");
  ok &= Load(gl.FenceSync, "glFenceSync");
  ok &= Load(gl.ClientWaitSync, "glClientWaitSync");
  ok &= Load(gl.WaitSync, "glWaitSync");
  ok &= Load(gl.DeleteSync, "glDeleteSync");
  ok &= Load(gl.Flush, "glFlush");
  ok &= Load(gl.Finish, "glFinish");
  // Optional: only drawing straight into the window's framebuffer needs it.
  gl.ClipControl = nullptr;
  // The extension is asked for first because some platforms return a non-null pointer even for
  // functions the driver lacks. Load's result is dropped on purpose, so a missing glClipControl is
  // logged but doesn't make LoadGl fail. Callers have to test the slot for null before using it.
  if (SDL_GL_ExtensionSupported("GL_ARB_clip_control")) Load(gl.ClipControl, "glClipControl");
  return ok;
}

// Walks the list by index, since a core profile no longer accepts glGetString(GL_EXTENSIONS).
// Flags whose names don't turn up keep their false defaults.
GlExtensions ReadGlExtensions() {
  GlExtensions found;
  // Starting at zero means that a failed query leaves the loop with nothing to do.
  GLint extensions = 0;
  gl.GetIntegerv(GL_NUM_EXTENSIONS, &extensions);
  for (GLint i = 0; i < extensions; ++i) {
    const std::string name =
        reinterpret_cast<const char*>(gl.GetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    // Whole names are compared rather than searched for, so a longer extension name that merely
    // begins with one of these doesn't set a flag.
    if (name == "GL_EXT_texture_compression_s3tc") found.s3tc = true;
    // Either name will do, as both define the same enums for the anisotropy limit and the sampler
    // setting.
    if (name == "GL_EXT_texture_filter_anisotropic" || name == "GL_ARB_texture_filter_anisotropic")
      found.anisotropy = true;
    if (name == "GL_ARB_texture_mirror_clamp_to_edge" || name == "GL_EXT_texture_mirror_clamp")
      found.mirrorOnce = true;
  }
  return found;
}

}  // namespace platform::gpu::detail
