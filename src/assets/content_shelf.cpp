#include "assets/content_shelf.h"

#include <chrono>
#include <utility>

#include "assets/mesh_model.h"
#include "assets/texture_loader.h"
#include "assets/vertex_animation.h"
#include "platform/bmp_reader.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "window/texture_upload.h"

namespace {

// The picture into the texture: a new name when it has none yet (its first
// load failed), else the same name with new contents.
void PutPicture(GLuint* texture, RgbImage* image, TextureFiltering filtering) {
    if (*texture == 0) UploadTexture(texture, *image, filtering);
    else ReplaceTexture(*texture, *image, filtering);
    FreeRgbImage(image);
}

// What a held message says without the file name it starts with.
std::string WithoutFile(std::string line, const std::string& file) {
    const std::string prefix = file + ": ";
    if (line.compare(0, prefix.size(), prefix) == 0) line.erase(0, prefix.size());
    return line;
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

bool ContentShelf::LoadBmpTexture(GLuint* texture, const char* fileName) {
    if (!texture || !fileName) return false;
    Keep(Kind::BmpPicture, fileName, fileName, texture);
    RgbImage* image = ReadBmpImage(fileName);
    if (!image) return false;
    UploadTexture(texture, *image, TextureFiltering::Linear);
    FreeRgbImage(image);
    return true;
}

bool ContentShelf::LoadJpegTexture(GLuint* texture, const char* baseName) {
    if (!texture || !baseName) return false;
    Keep(Kind::JpegPicture, std::string(baseName) + ".jpg", baseName, texture);
    return ::LoadJpegTexture(texture, baseName);
}

bool ContentShelf::LoadModel(MeshModel* model, const char* path) {
    if (!model || !path) return false;
    Keep(Kind::Model, path, path, model);
    return model->Load(path);
}

bool ContentShelf::LoadAnimation(VertexAnimation* animation, const char* path) {
    if (!animation || !path) return false;
    Keep(Kind::Animation, path, path, animation);
    return animation->Load(path);
}

std::vector<std::string> ContentShelf::Files() const {
    std::vector<std::string> files;
    for (const Entry& entry : entries_) files.push_back(entry.file);
    return files;
}

bool ContentShelf::ReadAgain(const Entry& entry, const FileStamp& expected, std::string* why, bool* moved) {
    // The loaders' own messages are held back: a file that fails gets one
    // line, below. Any complaint counts as a failure, also from a decoder
    // that would go on (a JPEG cut short decodes with a grey rest).
    platform::MessageHold hold;
    const char* name = entry.loadName.c_str();
    // Whatever was read is used only if the file still stands as it did
    // before: a writer that went on meanwhile may have left a mix.
    const auto unmoved = [&] {
        *moved = !(StampOf(entry.file) == expected);
        return !*moved;
    };
    *moved = false;
    bool ok = false;
    switch (entry.kind) {
        case Kind::BmpPicture:
        case Kind::JpegPicture: {
            RgbImage* image = entry.kind == Kind::BmpPicture ? ReadBmpImage(name) : DecodeJpegFile(name);
            ok = image && hold.empty() && unmoved();
            if (ok) {
                PutPicture(static_cast<GLuint*>(entry.target), image,
                           entry.kind == Kind::BmpPicture ? TextureFiltering::Linear : TextureFiltering::Mipmapped);
            } else if (image) {
                FreeRgbImage(image);
            }
            break;
        }
        case Kind::Model: {
            MeshModel fresh;
            ok = fresh.Load(name) && hold.empty() && unmoved();
            if (ok) static_cast<MeshModel*>(entry.target)->Swap(fresh);
            break;
        }
        case Kind::Animation: {
            VertexAnimation fresh;
            ok = fresh.Load(name) && hold.empty() && unmoved();
            if (ok) static_cast<VertexAnimation*>(entry.target)->Swap(fresh);
            break;
        }
    }
    // A read that failed on a file that moved meanwhile is no verdict either.
    if (!ok && !*moved && unmoved())
        *why = hold.empty() ? std::string("it could not be read") : WithoutFile(hold.first(), entry.file);
    return ok;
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
        std::string why;
        bool moved = false;
        const bool loaded = ReadAgain(entry, now, &why, &moved);
        if (moved) {
            // Still being written: it starts to settle again.
            entry.seen = StampOf(entry.file);
            entry.seenSinceMs = clock_();
            ++result.waiting;
            continue;
        }
        entry.stamp = now;  // tried once per change, whatever comes of it
        entry.waiting = false;
        if (loaded) {
            ++result.loaded;
            platform::ReportFile(entry.file.c_str(), "reloaded");
        } else {
            ++result.failed;
            const bool picture = entry.kind == Kind::BmpPicture || entry.kind == Kind::JpegPicture;
            const char* kept = picture                         ? "not reloaded, the old picture stays"
                               : entry.kind == Kind::Model     ? "not reloaded, the old model stays"
                                                               : "not reloaded, the old animation stays";
            platform::ReportFile(entry.file.c_str(), (std::string(kept) + ": " + why).c_str());
        }
    }
    if (touchedGl) glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
    return result;
}
