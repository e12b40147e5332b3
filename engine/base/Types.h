#pragma once
// The engine's plain value types: points, sizes, rectangles, colours and 2D affine transforms
// (one include for code that uses several of them).
#include "engine/base/AffineTransform.h"
#include "engine/base/Color.h"
#include "engine/base/Rect.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
