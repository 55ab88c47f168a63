#pragma once
// The pointer events that the event system delivers to components of the object hit, interface first,
// then the world. A component takes an event by deriving from its interface.
#include "engine/input/Input.h"

namespace engine {

class GameObject;

struct PointerEventData {
    int pointer = 0;
    Vec2 position;       ///< Screen pixels.
    Vec2 pressPosition;
    Vec2 delta;
    GameObject* pressed = nullptr;  ///< The object the pointer went down on.
    bool dragging = false;
    bool used = false;   ///< Set by a handler that consumed the event.
};

struct IPointerDown { virtual ~IPointerDown() = default; virtual void OnPointerDown(PointerEventData& e) = 0; };
struct IPointerUp { virtual ~IPointerUp() = default; virtual void OnPointerUp(PointerEventData& e) = 0; };
struct IPointerClick { virtual ~IPointerClick() = default; virtual void OnPointerClick(PointerEventData& e) = 0; };
struct IPointerEnter { virtual ~IPointerEnter() = default; virtual void OnPointerEnter(PointerEventData& e) = 0; };
struct IPointerExit { virtual ~IPointerExit() = default; virtual void OnPointerExit(PointerEventData& e) = 0; };
struct IBeginDrag { virtual ~IBeginDrag() = default; virtual void OnBeginDrag(PointerEventData& e) = 0; };
struct IDrag { virtual ~IDrag() = default; virtual void OnDrag(PointerEventData& e) = 0; };
struct IEndDrag { virtual ~IEndDrag() = default; virtual void OnEndDrag(PointerEventData& e) = 0; };
struct IScroll { virtual ~IScroll() = default; virtual void OnScroll(PointerEventData& e, float amount) = 0; };

}  // namespace engine
