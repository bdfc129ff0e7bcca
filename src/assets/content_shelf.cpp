#include "assets/content_shelf.h"

#include <chrono>
#include <utility>

#include "assets/mesh_model.h"
#include "assets/picture_reader.h"
#include "assets/vertex_animation.h"
#include "platform/file_system.h"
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
    const PictureReader* reader = PictureReaderFor(kind);
    if (!reader) return platform::Result::Fail(name, "no picture reader for this kind of file");
    RgbImage* image = nullptr;
    const platform::Result result = reader->decode(name, &image);
    if (image && accept(result)) {
        if (*texture == 0) UploadTexture(texture, *image, reader->filtering);
        else ReplaceTexture(*texture, *image, reader->filtering);
    }
    FreeRgbImage(image);
    return result;
}

namespace {

// A load asked for without a file or a place to put it: nothing to tell.
platform::Result NothingToLoad() { return platform::Result::Because("no file or no place for it"); }

}  // namespace

platform::Result ContentShelf::Load(const content::File& file, GLuint* texture) {
    if (!texture || !file.name) return NothingToLoad();
    Keep(file.kind, content::PathOf(file), file.name, texture);
    // A damaged picture that still decodes is shown as far as it goes.
    return PutPicture(file.kind, file.name, texture, [](const platform::Result&) { return true; });
}

template <class Content>
platform::Result ContentShelf::LoadContent(const content::File& file, Content* content) {
    if (!content || !file.name) return NothingToLoad();
    Keep(file.kind, file.name, file.name, content);
    return content->Load(file.name);
}

platform::Result ContentShelf::Load(const content::File& file, MeshModel* model) { return LoadContent(file, model); }

platform::Result ContentShelf::Load(const content::File& file, VertexAnimation* animation) {
    return LoadContent(file, animation);
}

void ContentShelf::BindTarget(const char* name, Binding::Target type, void* target) {
    if (!name || !target) return;
    for (Binding& binding : bindings_) {
        if (binding.name == name) {
            binding = Binding{name, type, target};
            return;
        }
    }
    bindings_.push_back(Binding{name, type, target});
}

void ContentShelf::Bind(const char* name, GLuint* texture) { BindTarget(name, Binding::Target::Texture, texture); }
void ContentShelf::Bind(const char* name, MeshModel* model) { BindTarget(name, Binding::Target::Model, model); }
void ContentShelf::Bind(const char* name, VertexAnimation* animation) {
    BindTarget(name, Binding::Target::Animation, animation);
}

bool ContentShelf::Bound(const char* name) const {
    for (const Binding& binding : bindings_)
        if (name && binding.name == name) return true;
    return false;
}

platform::Result ContentShelf::LoadBound(const content::File& file) {
    for (const Binding& binding : bindings_) {
        if (!file.name || binding.name != file.name) continue;
        switch (binding.type) {
            case Binding::Target::Texture: return Load(file, static_cast<GLuint*>(binding.target));
            case Binding::Target::Model: return Load(file, static_cast<MeshModel*>(binding.target));
            case Binding::Target::Animation: return Load(file, static_cast<VertexAnimation*>(binding.target));
        }
    }
    return platform::Result::Because("nothing is bound to this file");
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
        case Kind::Model:
            read = SwapInFresh<MeshModel>(name, entry.target, usable, &used);
            break;
        case Kind::Animation:
            read = SwapInFresh<VertexAnimation>(name, entry.target, usable, &used);
            break;
        default:  // a picture
            read = PutPicture(entry.kind, name, static_cast<GLuint*>(entry.target), [&](const platform::Result& r) {
                return used = usable(r);
            });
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
            platform::Result reloaded;
            reloaded.file = entry.file;
            reloaded.what = "reloaded";
            result.said.push_back(reloaded);
        } else {
            ++result.failed;
            const char* kept = entry.kind == Kind::Model       ? "not reloaded, the old model stays"
                               : entry.kind == Kind::Animation ? "not reloaded, the old animation stays"
                                                               : "not reloaded, the old picture stays";
            // "FILE: not reloaded, the old picture stays: picture not loaded
            // (REASON)", or with a box's text as the show words it.
            platform::Result said;
            said.file = entry.file;
            said.what = std::string(kept) + ": " + read.what;
            said.reason = read.reason;
            result.said.push_back(said);
        }
    }
    if (touchedGl) glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
    return result;
}
