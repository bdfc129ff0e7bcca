// CameraPath: the compiled-in table of camera records for the hall flight.
#pragma once
