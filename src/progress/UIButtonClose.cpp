/*
 * Overrides the base Start(), so the inherited click listener plays this name instead.
 */
#include "progress/UIButtonClose.h"

void UIButtonClose::Start() { sfxID = "BtnClose"; }
