#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"

namespace engine::test {

/// A scene of its own and a few ways to put colliders into it.
class PhysicsTest : public ::testing::Test {
protected:
    Scene scene{"physics"};
    PhysicsWorld& world() { return scene.Ext<PhysicsWorld>(); }

    GameObject* Place(std::string name, Vec2 pos, float rotation = 0, Vec2 scale = {1, 1}, int layer = 0) {
        GameObject* o = scene.CreateObject(std::move(name));
        o->transform.SetLocalPosition({pos.x, pos.y, 0});
        o->transform.SetLocalRotation(rotation);
        o->transform.SetLocalScale(scale);
        o->layer = layer;
        return o;
    }
    CircleCollider* Circle(std::string name, Vec2 pos, float radius, int layer = 0) {
        auto* c = Place(std::move(name), pos, 0, {1, 1}, layer)->Add<CircleCollider>();
        c->radius = radius;
        return c;
    }
    BoxCollider* Box(std::string name, Vec2 pos, Vec2 size, int layer = 0) {
        auto* c = Place(std::move(name), pos, 0, {1, 1}, layer)->Add<BoxCollider>();
        c->size = size;
        return c;
    }

    static std::vector<std::string> Names(const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (auto* c : cs) out.push_back(c->gameObject().name);
        return out;
    }
};

}  // namespace engine::test
