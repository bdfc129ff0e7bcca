// CameraPath: the compiled-in table of camera records for the flight through
// the hall. One record every cue::kCameraRecordMs from the hall's arrival on;
// the dance scene copies a record's eye and target into its camera.
#pragma once

#include <array>

#include "timeline/cues.h"

struct CameraPathRecord {
    double eye[3];     // x, y, z
    double target[3];  // x, y, z
};

constexpr int kCameraPathLength = 1500;
constexpr float kCameraPathStart = cue::kHallArrival;  // show time of record 0, ms

// Built at compile time from the path's description (camera_path.cpp).
// Records 0 .. 1498 obey target = eye + (cos yaw, dy, sin yaw); record 1499
// is all zeros.
extern const std::array<CameraPathRecord, kCameraPathLength> CameraPath;

// The record index for show time t: the whole records since the path's
// start. Times before it (or not a number) give 0, times past the table give
// the last record, so the result always lies in 0 .. 1499.
int CameraPathIndex(float t);

// The record for show time t, by CameraPathIndex.
const CameraPathRecord& CameraPathRecordAt(float t);

// The view between the record of t and the next, by the fraction of the
// time between them that has passed: never across a cut (the eye jumping
// further than the dolly ever steps) nor onto the last, all-zero record.
void CameraPathBlendAt(float t, float eye[3], float target[3]);
