#include "scene/camera_path.h"
