/*
 * Hands the content shelf the addresses of the shared members, so the object must stay in place
 * until the rows are loaded.
 */
#include "scene/scene.h"

#include "assets/content_shelf.h"
#include "timeline/content_files.h"

void SharedAssets::Bind(ContentShelf& shelf) {
    shelf.Bind(content::kBackground, &backgroundTexture);
    shelf.Bind(content::kNoteModel, &noteModel);
    shelf.Bind(content::kLogoModel, &logoModel);
    shelf.Bind(content::kSpace, &spaceTexture);
    shelf.Bind(content::kSpace2, &space2Texture);
    shelf.Bind(content::kReflection, &reflectionTexture);
}
