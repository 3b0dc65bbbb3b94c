// VQ: a run-time for frame-buffer graphics programs.
#pragma once
#include "vq/runtime.h"
#include "vq/driver.h"
#include "vq/graphics.h"
#include "vq/console.h"
