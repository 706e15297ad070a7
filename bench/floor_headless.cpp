// SPDX-License-Identifier: MIT
// The floor for a headless start: the least a headless run must do, with only what it must
// link (the C++ runtime, Box2D, SQLite). Opens a settings database in the given fresh folder,
// steps a physics world with one falling body once, and exits. Usage: floor_headless DIR
#include <box2d/box2d.h>
#include <sqlite3.h>

#include <string>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    sqlite3* db = nullptr;
    const std::string file = std::string(argv[1]) + "/settings.db";
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return 1;
    const int made = sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value)", nullptr,
                                  nullptr, nullptr);
    sqlite3_close(db);
    if (made != SQLITE_OK) return 1;

    b2World world(b2Vec2(0.0f, -9.8f));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    b2Body* body = world.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    body->CreateFixture(&circle, 1.0f);
    world.Step(1.0f / 60.0f, 8, 3);
    return body->GetPosition().y < 0.0f ? 0 : 1;
}
