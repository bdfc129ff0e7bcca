#include "assets/content_shelf.h"

#include <chrono>
#include <utility>

#include "assets/jpeg_reader.h"
#include "assets/mesh_model.h"
#include "assets/vertex_animation.h"
#include "platform/bmp_reader.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "window/texture_upload.h"

namespace {

// A model or an animation read afresh from `name` takes the live one's
// place (`target`) when `usable` takes the read; *used says whether it did.
template <class Content, class Usable>
platform::Result SwapInFresh(const char* name, void* target, const Usable& usable, bool* used) {
    Content fresh;
    platform::Result read = fresh.Load(name);
    *used = usable(read);
    if (*used) static_cast<Content*>(target)->Swap(fresh);
    return read;
}

int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

ContentShelf::ContentShelf() : clock_(SteadyMs) {}
ContentShelf::ContentShelf(Clock clock) : clock_(std::move(clock)) {}

ContentShelf::FileStamp ContentShelf::StampOf(const std::string& file) { return platform::StampFile(file); }

void ContentShelf::Keep(Kind kind, const std::string& file, const char* loadName, void* target) {
    // Stamped before it is read: a write that lands during the read shows
    // up as a change at the next look.
    Entry entry;
    entry.kind = kind;
    entry.file = file;
    entry.loadName = loadName ? loadName : "";
    entry.target = target;
    entry.stamp = StampOf(file);
    for (Entry& kept : entries_) {
        if (kept.target == target) {
            kept = entry;
            return;
        }
    }
    entries_.push_back(entry);
}

platform::Result ContentShelf::PutPicture(Kind kind, const char* name, GLuint* texture, const Accept& accept) {
    RgbImage* image = nullptr;
    const platform::Result result =
        kind == Kind::BmpPicture ? DecodeBmpFile(name, &image) : DecodeJpegFile(name, &image);
    if (image && accept(result)) {
        // BMP pictures go up as one level, linear; JPEG pictures as a full
        // mipmap chain, trilinear.
        const TextureFiltering filtering =
            kind == Kind::BmpPicture ? TextureFiltering::Linear : TextureFiltering::Mipmapped;
        if (*texture == 0) UploadTexture(texture, *image, filtering);
        else ReplaceTexture(*texture, *image, filtering);
    }
    FreeRgbImage(image);
    return result;
}

bool ContentShelf::LoadPicture(Kind kind, GLuint* texture, const char* loadName, const std::string& file) {
    Keep(kind, file, loadName, texture);
    // A damaged picture that still decodes is shown as far as it goes.
    const platform::Result result = PutPicture(kind, loadName, texture, [](const platform::Result&) { return true; });
    platform::Report(result);
    return result.ok;
}

bool ContentShelf::LoadBmpTexture(GLuint* texture, const char* fileName) {
    if (!texture || !fileName) return false;
    return LoadPicture(Kind::BmpPicture, texture, fileName, fileName);
}

bool ContentShelf::LoadJpegTexture(GLuint* texture, const char* baseName) {
    if (!texture || !baseName) return false;
    return LoadPicture(Kind::JpegPicture, texture, baseName, std::string(baseName) + ".jpg");
}

template <class Content>
bool ContentShelf::LoadContent(Kind kind, Content* content, const char* path) {
    if (!content || !path) return false;
    Keep(kind, path, path, content);
    const platform::Result result = content->Load(path);
    platform::Report(result);
    return result.ok;
}

bool ContentShelf::LoadModel(MeshModel* model, const char* path) { return LoadContent(Kind::Model, model, path); }

bool ContentShelf::LoadAnimation(VertexAnimation* animation, const char* path) {
    return LoadContent(Kind::Animation, animation, path);
}

std::vector<std::string> ContentShelf::Files() const {
    std::vector<std::string> files;
    for (const Entry& entry : entries_) files.push_back(entry.file);
    return files;
}

platform::Result ContentShelf::ReadAgain(const Entry& entry, const FileStamp& expected, bool* moved) {
    const char* name = entry.loadName.c_str();
    // Whatever was read is used only if it read clean (a JPEG cut short
    // decodes with a grey rest, and says so) and the file still stands as
    // it did before: a writer that went on meanwhile may have left a mix.
    *moved = false;
    const auto usable = [&](const platform::Result& read) {
        if (!read.clean()) return false;
        *moved = !(StampOf(entry.file) == expected);
        return !*moved;
    };
    platform::Result read;
    bool used = false;
    switch (entry.kind) {
        case Kind::BmpPicture:
        case Kind::JpegPicture:
            read = PutPicture(entry.kind, name, static_cast<GLuint*>(entry.target), [&](const platform::Result& r) {
                return used = usable(r);
            });
            break;
        case Kind::Model:
            read = SwapInFresh<MeshModel>(name, entry.target, usable, &used);
            break;
        case Kind::Animation:
            read = SwapInFresh<VertexAnimation>(name, entry.target, usable, &used);
            break;
    }
    if (used) return platform::Result();
    // A read that failed on a file that moved meanwhile is no verdict either.
    if (!*moved && !(StampOf(entry.file) == expected)) *moved = true;
    // Refused: the read's own words (a warning of a read that worked counts
    // as a failure here).
    read.ok = false;
    if (read.what.empty()) read.what = "it could not be read";
    return read;
}

ContentShelf::Reload ContentShelf::ReloadChanged() { return Look(true); }
ContentShelf::Reload ContentShelf::ReloadWaiting() { return Look(false); }

bool ContentShelf::waiting() const {
    for (const Entry& entry : entries_)
        if (entry.waiting) return true;
    return false;
}

ContentShelf::Reload ContentShelf::Look(bool all) {
    Reload result;
    GLint boundTexture = 0;
    bool touchedGl = false;
    for (Entry& entry : entries_) {
        if (!all && !entry.waiting) continue;
        const FileStamp now = StampOf(entry.file);
        if (now == entry.stamp) {
            entry.waiting = false;  // put back as it was
            continue;
        }
        // A change is read once the file has kept still long enough.
        const int64_t nowMs = clock_();
        if (!entry.waiting || !(now == entry.seen)) {
            entry.waiting = true;
            entry.seen = now;
            entry.seenSinceMs = nowMs;
        }
        const int64_t settle = now.exists && now.size == 0 ? kEmptySettleMs : kSettleMs;
        if (nowMs - entry.seenSinceMs < settle) {
            ++result.waiting;
            continue;
        }
        if (!touchedGl) {
            // The scenes find the texture binding as they left it.
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
            touchedGl = true;
        }
        bool moved = false;
        const platform::Result read = ReadAgain(entry, now, &moved);
        if (moved) {
            // Still being written: it starts to settle again.
            entry.seen = StampOf(entry.file);
            entry.seenSinceMs = clock_();
            ++result.waiting;
            continue;
        }
        entry.stamp = now;  // tried once per change, whatever comes of it
        entry.waiting = false;
        if (read.ok) {
            ++result.loaded;
            platform::ReportFile(entry.file.c_str(), "reloaded");
        } else {
            ++result.failed;
            const bool picture = entry.kind == Kind::BmpPicture || entry.kind == Kind::JpegPicture;
            const char* kept = picture                         ? "not reloaded, the old picture stays"
                               : entry.kind == Kind::Model     ? "not reloaded, the old model stays"
                                                               : "not reloaded, the old animation stays";
            // "FILE: not reloaded, the old picture stays: picture not loaded
            // (REASON)", or with a box's text as the show words it.
            platform::Result said;
            said.file = entry.file;
            said.what = std::string(kept) + ": " + read.what;
            said.reason = read.reason;
            platform::Report(said);
        }
    }
    if (touchedGl) glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
    return result;
}
