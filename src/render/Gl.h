#pragma once
// OpenGL 3.3 core through libepoxy (desktop only).
#include <epoxy/gl.h>
