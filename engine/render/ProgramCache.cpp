/*
 * Saves linked GL programs to disk and restores them, so that a later run can skip compiling.
 * KeyFor joins the driver's identity and both sources into the key, which names the file and is
 * also stored inside it. Load returns 0 for whatever it cannot use, leaving the caller to build
 * the program, with PrepareToLink before the link and Store after it. The constructor decides once
 * whether the cache is enabled, and the other operations on programs check that first.
 */
#include "engine/render/ProgramCache.h"

#include <fstream>
#include <vector>

#include "engine/render/GlApi.h"
#include "engine/storage/CacheFile.h"

#ifdef __linux__
#include <sched.h>
#endif

namespace Engine::detail {

using namespace gl;

namespace {

constexpr std::string_view kMagic = "RAPPELGLP";
constexpr std::uint8_t kFormatVersion = 1;
// Larger than any program we link by far: a length past it is a damaged file.
constexpr std::uint64_t kLargestBinary = 64ull << 20;

bool HasProgramBinaries() {
#ifdef __EMSCRIPTEN__
  return false;  // WebGL 2 leaves them out
#else
  // The entry points are there in GL 4.1 and ES 3.0, and before that with the extension;
  // libepoxy aborts on a call to one the context lacks.
  const bool entryPoints =
      epoxy_is_desktop_gl() ? epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_get_program_binary")
                            : epoxy_gl_version() >= 30;
  if (!entryPoints) return false;
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  // A driver may offer the entry points and still support no binary format, which leaves nothing
  // to store.
  return formats > 0;
#endif
}

std::string GlString(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text ? text : "";
}

}  // namespace

int UsableCpus() {
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
  return 0;
}

ProgramCache::ProgramCache(std::filesystem::path folder) {
  // Returning here leaves `_folder` empty, which is the state Enabled() reports as off.
  if (folder.empty() || !HasProgramBinaries()) return;
  _folder = std::move(folder);
  _driver = GlString(GL_VENDOR) + "\n" + GlString(GL_RENDERER) + "\n" + GlString(GL_VERSION) + "\n" +
            std::to_string(UsableCpus()) + " CPUs";
}

std::string ProgramCache::KeyFor(std::string_view vertexSource, std::string_view fragmentSource) const {
  std::string key = _driver;
  // The zero bytes mark where each part ends; without them, sources "ab" + "c" and "a" + "bc"
  // would share a key.
  key += '\0';
  key += vertexSource;
  key += '\0';
  key += fragmentSource;
  return key;
}

std::filesystem::path ProgramCache::FileFor(const std::string& key) const {
  return CacheFile::PathFor(_folder, key, ".glp");
}

std::uint32_t ProgramCache::Load(const std::string& key) const {
  if (!Enabled()) return 0;
  std::ifstream in(FileFor(key), std::ios::binary);
  std::uint32_t format = 0;
  std::uint64_t length = 0;
  // Fields are read in the order Store writes them. The length is bounded before the buffer is
  // allocated, so a damaged file cannot ask for an enormous one.
  if (!in || !CacheFile::TakeMagic(in, kMagic, kFormatVersion) || !CacheFile::Take(in, format) ||
      !CacheFile::TakeKey(in, key) || !CacheFile::Take(in, length) || length == 0 || length > kLargestBinary)
    return 0;
  std::vector<char> binary(length);
  // The file must end exactly where the binary does: a short read or a leftover byte is a miss.
  if (!in.read(binary.data(), static_cast<std::streamsize>(length)) ||
      in.peek() != std::ifstream::traits_type::eof())
    return 0;
  const GLuint program = glCreateProgram();
  glProgramBinary(program, format, binary.data(), static_cast<GLsizei>(length));
  GLint linked = GL_FALSE;
  // A refused binary shows up as a failed link. The program object is then deleted, so a miss
  // leaks nothing.
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked) return program;
  glDeleteProgram(program);
  return 0;
}

void ProgramCache::PrepareToLink(std::uint32_t program) const {
  if (Enabled()) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
}

bool ProgramCache::Store(const std::string& key, std::uint32_t program) const {
  if (!Enabled()) return false;
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) return false;
  std::vector<char> binary(static_cast<std::size_t>(length));
  GLsizei written = 0;
  GLenum format = 0;
  glGetProgramBinary(program, length, &written, &format, binary.data());
  // `written` is the size the driver really filled in, so it, not `length`, goes into the header
  // and limits the bytes saved.
  if (written <= 0) return false;
  std::string header = CacheFile::MagicHeader(kMagic, kFormatVersion);
  CacheFile::Put(header, static_cast<std::uint32_t>(format));
  CacheFile::PutKey(header, key);
  CacheFile::Put(header, static_cast<std::uint64_t>(written));
  return CacheFile::WriteAside(FileFor(key),
                               {header, std::string_view(binary.data(), static_cast<std::size_t>(written))});
}

}  // namespace Engine::detail
