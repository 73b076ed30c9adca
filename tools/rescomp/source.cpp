/*
 * Cuts a source text into resource blocks and compiles each body by the rules of its type code. A
 * file is read whole, lexed into statements, and walked once: the header gives type, name and
 * number, then the statements up to the matching end go to a body compiler here or in the record,
 * menu, bitmap or sound code. Errors are thrown, so a caller gets the full list of resources or
 * none. The last two functions format the version and time texts in the form BuildSettings
 * describes.
 */
#include "source.h"

#include <cstdio>
#include <filesystem>

#include "bitmap.h"
#include "files.h"
#include "lexer.h"
#include "menubar.h"
#include "records.h"
#include "wave.h"

namespace rescomp {
namespace {

std::string TextOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Copies by length and not up to a NUL, so the '\0' that callers append to a text becomes part of
// the body.
Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

class SourceCompiler {
 public:
  // The settings are kept by reference and must outlive the compiler; the statements and the
  // folder are moved in.
  SourceCompiler(std::vector<Statement> statements, std::filesystem::path folder, const BuildSettings& settings)
      : statements_(std::move(statements)), folder_(std::move(folder)), settings_(settings) {}

  // With a header at 0 and its end at 3, the body is statements 1 and 2 and the next header is
  // looked for at 4. The header is parsed first because its type selects the body compiler and a
  // record may check its name.
  std::vector<Resource> Run() {
    std::vector<Resource> resources;
    for (size_t at = 0; at < statements_.size();) {
      const Statement& header = statements_[at];
      if (!IsWord(header.tokens.front(), "resource")) {
        throw CompileError(header.where, "expected a resource statement, not " + header.tokens.front().value);
      }
      const size_t end = EndOf(at);
      Resource resource = ParseHeader(header);
      CompileBody(std::vector<Statement>(statements_.begin() + at + 1, statements_.begin() + end), resource);
      resources.push_back(std::move(resource));
      at = end + 1;
    }
    return resources;
  }

 private:
  // The index of the 'end' of the resource whose header is at start.
  size_t EndOf(size_t start) const {
    for (size_t at = start + 1; at < statements_.size(); ++at) {
      const Token& first = statements_[at].tokens.front();
      // Meeting another header first means this resource was not closed; the error then points at
      // the header that lacks its end.
      if (IsWord(first, "resource")) break;
      if (!IsWord(first, "end")) continue;
      if (statements_[at].tokens.size() > 1) throw CompileError(statements_[at].where, "end stands alone on its line");
      return at;
    }
    throw CompileError(statements_[start].where, "resource without its end");
  }

  // A name written as - leaves the name empty, and a missing fourth token leaves the number empty
  // for the stream to assign.
  static Resource ParseHeader(const Statement& header) {
    const std::vector<Token>& tokens = header.tokens;
    if (tokens.size() < 3 || tokens.size() > 4) {
      throw CompileError(header.where, "the statement is resource TYPE NAME [ID]");
    }
    Resource resource;
    resource.where = header.where;
    resource.type = RequireCode(tokens[1], header.where, "the resource type");
    if (!IsWord(tokens[2], "-")) resource.name = RequireCode(tokens[2], header.where, "the resource name");
    if (tokens.size() == 4) resource.id = uint32_t(NumberIn(tokens[3], 0, kHighestId, header.where, "the resource id"));
    return resource;
  }

  void CompileBody(const std::vector<Statement>& body, Resource& resource) const {
    switch (resource.type) {
      case Fcc("ALRT"):
      case Fcc("FORM"):
        return CompileTaggedRecord(body, resource);
      case Fcc("BMAP"):
        if (!body.empty() && IsWord(body.front().tokens.front(), "picture")) {
          return CompilePictures(Only(body, resource, "picture"), resource);
        }
        return CompileTaggedRecord(body, resource);
      case Fcc("MBAR"):
        return CompileMenuBar(body, resource);
      case Fcc("tSTR"):
        resource.body = BytesOf(TextStatement(Only(body, resource, "text")) + '\0');
        return;
      case Fcc("WAVE"):
        return CompileSound(body, resource);
      // The statement just marks the place: the text comes from the settings, as it does for the
      // build date below.
      case Fcc("tver"):
        Bare(Only(body, resource, "version"));
        resource.body = BytesOf(settings_.version + '\0');
        return;
      case Fcc("DATE"):
        Bare(Only(body, resource, "build-date"));
        resource.body = BytesOf(settings_.buildStamp);
        // A stamp of 14 characters gets two NUL bytes here; a longer one would be cut to 16 bytes.
        resource.body.resize(kBuildStampSize, 0);
        return;
      case Fcc("TTBL"):
        throw CompileError(resource.where, "the name table 'TTBL' is made by the compiler");
      default:
        return CompileRaw(body, resource);
    }
  }

  // The single statement of a body that must hold just one, of that keyword.
  static const Statement& Only(const std::vector<Statement>& body, const Resource& resource,
                               const std::string& keyword) {
    // The size test comes first, so front() is not reached on an empty body. The reference
    // returned points into body, which must stay alive while it is used.
    if (body.size() != 1 || !IsWord(body.front().tokens.front(), keyword)) {
      throw CompileError(body.empty() ? resource.where : body.front().where,
                         "this resource's body is one " + keyword + " statement");
    }
    return body.front();
  }

  static void Bare(const Statement& statement) {
    if (statement.tokens.size() != 1) {
      throw CompileError(statement.where, statement.tokens.front().value + " takes nothing after it");
    }
  }

  static const std::string& TextStatement(const Statement& statement) {
    if (statement.tokens.size() != 2 || statement.tokens[1].kind != TokenKind::Text) {
      throw CompileError(statement.where, "the statement is text TEXT");
    }
    return statement.tokens[1].value;
  }

  void CompileSound(const std::vector<Statement>& body, Resource& resource) const {
    // The first word picks which keyword Only insists on, so its error names the form the source
    // was using; an empty body is told to hold a file statement.
    const bool made = !body.empty() && IsWord(body.front().tokens.front(), "sound");
    const Statement& statement = Only(body, resource, made ? "sound" : "file");
    if (made) {
      const std::optional<Sound> sound =
          statement.tokens.size() == 2 ? SoundNamed(statement.tokens[1].value) : std::nullopt;
      if (!sound) throw CompileError(statement.where, "the statement is sound click or sound chime");
      resource.body = SynthesizeSound(*sound);
      return;
    }
    resource.body = FileContents(statement);
    if (!IsPcmWave(resource.body)) throw CompileError(statement.where, "the file is not a PCM RIFF WAVE file");
  }

  void CompileRaw(const std::vector<Statement>& body, Resource& resource) const {
    const bool isText = !body.empty() && IsWord(body.front().tokens.front(), "text");
    const Statement& statement = Only(body, resource, isText ? "text" : "file");
    resource.body = isText ? BytesOf(TextStatement(statement) + '\0') : FileContents(statement);
  }

  // The first picture is the standard one, and later ones are compared with it, not with one
  // another. After a 160 by 160 picture, 320 by 320 passes, but 320 by 160 fails because both
  // sides must be larger.
  void CompilePictures(const Statement& statement, Resource& resource) const {
    if (statement.tokens.size() < 2) throw CompileError(statement.where, "the statement is picture PATH...");
    std::vector<Picture> pictures;
    for (size_t at = 1; at < statement.tokens.size(); ++at) {
      pictures.push_back(ReadPicture(PathOf(statement.tokens[at], statement), statement.where));
      // Taken anew on each pass, since push_back may move the pictures and leave an older
      // reference dangling.
      const Picture& standard = pictures.front();
      if (at > 1 && (pictures.back().width <= standard.width || pictures.back().height <= standard.height)) {
        throw CompileError(statement.where, "each picture after the first is a larger copy for a denser screen");
      }
    }
    CompileBitmap(pictures, resource);
  }

  Bytes FileContents(const Statement& statement) const {
    if (statement.tokens.size() != 2) throw CompileError(statement.where, "the statement is file PATH");
    const std::string path = PathOf(statement.tokens[1], statement);
    Bytes bytes;
    std::string reason;
    if (!ReadWholeFile(path, bytes, reason)) throw CompileError(statement.where, "cannot read " + path + ": " + reason);
    return bytes;
  }

  // A relative path is joined to the source's folder, so "a.bmp" in a source under art becomes a
  // path under art. An absolute path replaces the folder, as the / operator of std::filesystem
  // does.
  std::string PathOf(const Token& token, const Statement& statement) const {
    if (token.kind != TokenKind::Text) {
      throw CompileError(TokenLocation(token, statement.where), "a path is a quoted text, not " + token.value);
    }
    return (folder_ / token.value).string();
  }

  std::vector<Statement> statements_;
  std::filesystem::path folder_;
  const BuildSettings& settings_;
};

}  // namespace

std::vector<Resource> CompileSource(std::string_view text, const std::string& file, const BuildSettings& settings) {
  return SourceCompiler(LexSource(text, file), std::filesystem::path(file).parent_path(), settings).Run();
}

std::vector<Resource> CompileSourceFile(const std::string& path, const BuildSettings& settings) {
  Bytes bytes;
  std::string reason;
  // No statement exists yet to point at, so this is a ToolError without a location.
  if (!ReadWholeFile(path, bytes, reason)) throw ToolError("cannot read " + path + ": " + reason);
  return CompileSource(TextOf(bytes), path, settings);
}

std::optional<std::string> VersionText(std::string_view version) {
  unsigned major = 0, minor = 0, build = 0;
  int consumed = 0;
  const std::string text(version);
  // %n stores how many characters were read and does not count towards the 3 matches; comparing it
  // with the length rejects trailing text, as in 1.2.3b. The character search rejects the spaces
  // and signs that %u would accept. 1.2.3 comes out as 1.02.03.
  if (std::sscanf(text.c_str(), "%u.%u.%u%n", &major, &minor, &build, &consumed) != 3 ||
      size_t(consumed) != text.size() || text.find_first_not_of("0123456789.") != std::string::npos || major > 9 ||
      minor > 99 || build > 99) {
    return std::nullopt;
  }
  char formatted[16];
  std::snprintf(formatted, sizeof formatted, "%u.%02u.%02u", major, minor, build);
  return formatted;
}

// std::tm counts months from 0 and years from 1900, hence the + 1 and the remainder: a tm_year of
// 125 prints as 25.
std::string BuildStamp(const std::tm& time) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d/%02d/%02d-%02d:%02d", time.tm_mon + 1, time.tm_mday, time.tm_year % 100,
                time.tm_hour, time.tm_min);
  return stamp;
}

}  // namespace rescomp
