// The least a board frame costs: one lit cube per piece of a level's board (each wall, each
// floor tile and the base block under it), laid out and seen as the game shows them, drawn with
// one instanced draw a frame. The floor tiles bounce in rings as in the win wave, so the
// instance data is rebuilt and uploaded every frame, as the game's is.
// The camera is the one the game's scene file sets, so the board covers as many pixels.
// Usage: floor_instanced_cubes --frames N [--fps F (60; 0 uncapped)] [--level L (80)]
//        [--scene FILE (the game's assets/scene.json)]
//        [--mark F]...   prints "mark frame F" on stderr as frame F starts, for a measuring
//        parent to take its figures at
#include <GLES3/gl3.h>
#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/level/LevelGrids.h"

namespace {

constexpr float kPi = 3.14159265358979f;

constexpr const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iPlace;  // centre, height
layout(location = 3) in vec4 iColor;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec3 vColor;
void main() {
    vNormal = aNormal;
    vColor = iColor.rgb;
    gl_Position = uViewProj * vec4(iPlace.xyz + aPos * vec3(1.0, iPlace.w, 1.0), 1.0);
}
)";

constexpr const char* kFragmentShader = R"(#version 300 es
precision highp float;
uniform vec3 uLight;
in vec3 vNormal;
in vec3 vColor;
out vec4 fragColor;
void main() {
    float ndl = max(dot(normalize(vNormal), uLight), 0.0);
    fragColor = vec4(vColor * (0.6 + 0.4 * ndl), 1.0);
}
)";

struct Instance {
    std::array<float, 4> place;
    std::array<float, 4> color;
};

using Mat4 = std::array<float, 16>;  // column-major

Mat4 Multiply(const Mat4& a, const Mat4& b) {
    Mat4 m{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) m[c * 4 + r] += a[k * 4 + r] * b[c * 4 + k];
    return m;
}

struct Camera {
    float x = 0, y = 0, z = 0;
    float pitchDegrees = 90;  // down from the horizon
};

// The game's camera (position, and its pitch: it has no yaw or roll) with the field of view the
// game picks for the board's width. Mirrored in z against the game (right-handed here), which
// changes nothing in what is drawn.
Mat4 ViewProjection(const Camera& camera, int boardWidth, float aspect) {
    const float pitch = camera.pitchDegrees * kPi / 180;
    const float eye[3] = {camera.x, camera.y, -camera.z};
    const float f[3] = {0, -std::sin(pitch), -std::cos(pitch)};  // forward
    const float s[3] = {1, 0, 0};                                // right
    const float u[3] = {0, std::cos(pitch), -std::sin(pitch)};   // up = s x f
    Mat4 view = {s[0], u[0], -f[0], 0, s[1], u[1], -f[1], 0, s[2], u[2], -f[2], 0, 0, 0, 0, 1};
    view[12] = -(s[0] * eye[0] + s[1] * eye[1] + s[2] * eye[2]);
    view[13] = -(u[0] * eye[0] + u[1] * eye[1] + u[2] * eye[2]);
    view[14] = f[0] * eye[0] + f[1] * eye[1] + f[2] * eye[2];
    const float fov = static_cast<float>(5 * boardWidth + 5) * kPi / 180;
    const float n = 0.05f, fa = 400.0f, t = 1 / std::tan(fov / 2);
    Mat4 proj{};
    proj[0] = t / aspect;
    proj[5] = t;
    proj[10] = (fa + n) / (n - fa);
    proj[11] = -1;
    proj[14] = 2 * fa * n / (n - fa);
    return Multiply(proj, view);
}

void Cube(std::vector<float>& v, std::vector<std::uint16_t>& idx) {
    // Each face: normal n and tangents a, b with a x b = n, so corners run counter-clockwise.
    const float faces[6][9] = {
        {1, 0, 0, 0, 1, 0, 0, 0, 1},  {-1, 0, 0, 0, 0, 1, 0, 1, 0}, {0, 1, 0, 0, 0, 1, 1, 0, 0},
        {0, -1, 0, 1, 0, 0, 0, 0, 1}, {0, 0, 1, 1, 0, 0, 0, 1, 0},  {0, 0, -1, 0, 1, 0, 1, 0, 0},
    };
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& f : faces) {
        auto base = static_cast<std::uint16_t>(v.size() / 6);
        for (const auto& c : corners) {
            for (int k = 0; k < 3; ++k)
                v.push_back(0.5f * (f[k] + c[0] * f[3 + k] + c[1] * f[6 + k]));
            for (int k = 0; k < 3; ++k) v.push_back(f[k]);
        }
        for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(static_cast<std::uint16_t>(base + k));
    }
}

unsigned Compile(GLenum type, const char* source) {
    unsigned shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "instanced_cubes: %s\n", log);
        std::exit(1);
    }
    return shader;
}

void SleepUntil(const timespec& due) {
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) != 0) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    long frames = 0;
    int fps = 60;
    int level = 80;
    std::vector<long> marks;
    std::string scenePath = ROLLPAINT_ASSET_DIR "/scene.json";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--scene")) scenePath = argv[i + 1];
        if (!std::strcmp(argv[i], "--mark")) marks.push_back(std::atol(argv[i + 1]));
        if (!std::strcmp(argv[i], "--frames")) frames = std::atol(argv[i + 1]);
        if (!std::strcmp(argv[i], "--fps")) fps = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--level")) level = std::atoi(argv[i + 1]);
    }
    const auto& levels = game::LevelRows();
    if (frames <= 0 || level < 1 || level > static_cast<int>(levels.size())) {
        std::fprintf(stderr, "usage: %s --frames N [--fps F] [--level 1..%zu]\n", argv[0],
                     levels.size());
        return 2;
    }
    Camera camera;
    try {
        std::ifstream in(scenePath);
        const nlohmann::json scene = nlohmann::json::parse(in);
        const nlohmann::json& c = scene.at("camera");
        camera = {c.at("position")[0], c.at("position")[1], c.at("position")[2],
                  c.at("rotation")[0]};
    } catch (const std::exception& e) {
        std::fprintf(stderr, "instanced_cubes: no camera in %s (%s)\n", scenePath.c_str(),
                     e.what());
        return 1;
    }
    const auto& rows = levels[static_cast<std::size_t>(level - 1)];
    const int height = static_cast<int>(rows.size());
    const int width = static_cast<int>(rows[0].size());

    // Walls first, then tiles, then bases: the order the game draws them in.
    std::vector<Instance> instances, tiles, bases;
    float startX = 0, startZ = 0;
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            float x = static_cast<float>(c) + 0.5f - 0.5f * static_cast<float>(width);
            // Rows run away from the camera, which looks along -z here.
            float z = 0.5f * static_cast<float>(height) - 0.5f - static_cast<float>(r);
            char code = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            if (code == '1') {
                instances.push_back({{x, -0.38f, z, 1}, {0.42f, 0.36f, 0.91f, 1}});
                continue;
            }
            if (code == '2') startX = x, startZ = z;
            tiles.push_back({{x, -0.5f, z, 0.02f}, {0.97f, 0.97f, 0.98f, 1}});
            bases.push_back({{x, -10.501f, z, 20}, {0.62f, 0.58f, 0.94f, 1}});
        }
    }
    const std::size_t firstTile = instances.size();
    instances.insert(instances.end(), tiles.begin(), tiles.end());
    instances.insert(instances.end(), bases.begin(), bases.end());
    std::vector<float> tileDistance;
    for (const Instance& t : tiles)
        tileDistance.push_back(std::hypot(t.place[0] - startX, t.place[2] - startZ));

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "instanced_cubes: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_Window* window =
        SDL_CreateWindow("instanced_cubes", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540,
                         960, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "instanced_cubes: %s\n", SDL_GetError());
        return 1;
    }
    // Pacing is the sleep below alone: a virtual display has no vertical blank to wait for.
    SDL_GL_SetSwapInterval(0);

    unsigned program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, kVertexShader));
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER, kFragmentShader));
    glLinkProgram(program);
    glUseProgram(program);

    std::vector<float> vertices;
    std::vector<std::uint16_t> indices;
    Cube(vertices, indices);
    unsigned vao = 0, buffers[3] = {};
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(3, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                 vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glBindBuffer(GL_ARRAY_BUFFER, buffers[2]);
    for (GLuint location : {2u, 3u}) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>((location - 2) * 4 * sizeof(float)));
        glVertexAttribDivisor(location, 1);
    }

    int drawW = 0, drawH = 0;
    SDL_GL_GetDrawableSize(window, &drawW, &drawH);
    Mat4 viewProj =
        ViewProjection(camera, width, static_cast<float>(drawW) / static_cast<float>(drawH));
    glUniformMatrix4fv(glGetUniformLocation(program, "uViewProj"), 1, GL_FALSE, viewProj.data());
    const float light[3] = {-0.35f, 1.0f, 0.55f};
    const float lightLength =
        std::sqrt(light[0] * light[0] + light[1] * light[1] + light[2] * light[2]);
    glUniform3f(glGetUniformLocation(program, "uLight"), light[0] / lightLength,
                light[1] / lightLength, light[2] / lightLength);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glClearColor(0.72f, 0.78f, 0.96f, 1);

    const long periodNanos = fps > 0 ? 1'000'000'000L / fps : 0;
    timespec due{};
    clock_gettime(CLOCK_MONOTONIC, &due);
    bool quit = false;
    for (long frame = 0; frame < frames && !quit; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) quit = quit || event.type == SDL_QUIT;
        for (long mark : marks) {
            if (mark == frame) std::fprintf(stderr, "mark frame %ld\n", frame);
        }
        // Rings move out from the ball's cell at ten cells a second; each tile rises and falls
        // 0.25 over half a second as its ring passes.
        const float t = static_cast<float>(frame) / 60.0f;
        for (std::size_t i = 0; i < tileDistance.size(); ++i) {
            float phase = std::fmod(t - 0.1f * tileDistance[i], 2.0f);
            float lift = phase > 0 && phase < 0.5f ? 0.25f * std::sin(phase * 2 * kPi) : 0;
            instances[firstTile + i].place[1] = -0.5f + std::max(lift, 0.0f);
        }
        glViewport(0, 0, drawW, drawH);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
                     instances.data(), GL_STREAM_DRAW);
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(indices.size()),
                                GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(instances.size()));
        SDL_GL_SwapWindow(window);
        if (periodNanos > 0) {
            due.tv_nsec += periodNanos;
            while (due.tv_nsec >= 1'000'000'000L) {
                due.tv_nsec -= 1'000'000'000L;
                ++due.tv_sec;
            }
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            // A late frame starts the schedule again instead of rushing to catch up.
            if (now.tv_sec > due.tv_sec || (now.tv_sec == due.tv_sec && now.tv_nsec > due.tv_nsec))
                due = now;
            else
                SleepUntil(due);
        }
    }
    glDeleteBuffers(3, buffers);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
