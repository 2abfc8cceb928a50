#pragma once
// The UI widget model: canvases, rectangles, images, labels, canvas groups, buttons, event
// triggers and focus groups, as components on scene objects, one widget to a header. Screen
// space is window pixels with the origin at the bottom left; canvas units are screen
// pixels divided by the canvas scale. Include this for the whole model.
#include "host/UiButton.h"
#include "host/UiCanvas.h"
#include "host/UiCanvasGroup.h"
#include "host/UiEvent.h"
#include "host/UiEventTrigger.h"
#include "host/UiFocusGroup.h"
#include "host/UiGeometry.h"
#include "host/UiGraphic.h"
#include "host/UiImage.h"
#include "host/UiPointerEvents.h"
#include "host/UiRectTransform.h"
#include "host/UiText.h"
