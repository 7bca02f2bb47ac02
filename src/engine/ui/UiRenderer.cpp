/*
 * Turns the canvases of one camera into GPU draws, rebuilding everything on each call. A static
 * initialiser hands Draw to the render pipeline. Draw has Build refill the shared builder, uploads
 * its vertices and indices in one go, then issues one indexed draw per batch with the smallest
 * program that fits. Programs, buffers and builder live in one state object, whose GL objects are
 * made at the first draw that has something to show.
 */
#include "engine/ui/UiRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <iterator>

#include "engine/core/Entity.h"
#include "engine/core/Runtime.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {
namespace {

// The programs by how many textures they sample (1, 2, 4, 8): a batch
// draws with the smallest that holds its textures.
constexpr int kProgramSlots[] = {1, 2, 4, 8};
// The program search in Draw has no bounds check: it ends because the last entry covers a full
// batch.
static_assert(kProgramSlots[std::size(kProgramSlots) - 1] == UiBatch::MaxTextures);

struct GpuState {
    gl::ShaderProgram programs[std::size(kProgramSlots)] = {
        {"UI 1", shaders::UiVertex, shaders::UiFragment, "#define SLOTS 1\n"},
        {"UI 2", shaders::UiVertex, shaders::UiFragment, "#define SLOTS 2\n"},
        {"UI 4", shaders::UiVertex, shaders::UiFragment, "#define SLOTS 4\n"},
        {"UI 8", shaders::UiVertex, shaders::UiFragment, "#define SLOTS 8\n"},
    };
    gl::Handle vao, vbo, ibo;
    UiBuilder builder;
    ~GpuState() {
        if (vao.Live())
            glDeleteVertexArrays(1, &vao.id);
        if (vbo.Live())
            glDeleteBuffers(1, &vbo.id);
        if (ibo.Live())
            glDeleteBuffers(1, &ibo.id);
    }
    // Creates the buffers once; later calls return at the first test. The vertex array records the
    // attribute layout and the index buffer binding, so Draw restores both with a single bind.
    void Ensure() {
        if (vao.Live())
            return;
        GLuint a = 0, b[2] = {0, 0};
        glGenVertexArrays(1, &a);
        glGenBuffers(2, b);
        vao.Set(a);
        vbo.Set(b[0]);
        ibo.Set(b[1]);
        glBindVertexArray(a);
        glBindBuffer(GL_ARRAY_BUFFER, b[0]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b[1]);
        const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(UiVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
        glEnableVertexAttribArray(2);
        // Normalised: each byte 0 to 255 reaches the shader as 0.0 to 1.0.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(offsetof(UiVertex, color)));
        glEnableVertexAttribArray(3);
        // Two floats from slot onwards: this attribute also carries kind, so the two fields must
        // stay adjacent in UiVertex.
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(UiVertex, slot)));
        glBindVertexArray(0);
    }
};

GpuState& Gpu() {
    static GpuState state;
    return state;
}

// The pipeline learns of the user interface when this module is linked in.
[[maybe_unused]] const bool gInstalled = [] {
    RenderPipeline::SetCanvasPass(&UiRenderer::Draw);
    return true;
}();

}  // namespace

void UiRenderer::Build(Camera* camera, UiBuilder& builder) {
    builder.Clear();
    std::vector<Canvas*> canvases;
    for (Canvas* c : Canvas::RootCanvases()) {
        if (c->TargetCamera() == camera)
            canvases.push_back(c);
    }
    // Stable, so canvases of equal sorting order keep their order in the root list; the later one
    // paints on top.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (Canvas* canvas : canvases) {
        canvas->Walk([&](Entity& e, const UiFrame& frame) {
            for (const auto& c : e.Components()) {
                auto* g = dynamic_cast<Graphic*>(c.get());
                if (!g || !g->IsActiveAndEnabled())
                    continue;
                // Set before Populate, since the builder places quads in whichever frame it was
                // last given.
                builder.SetFrame(frame);
                GuardedCall("UI drawing", &e, [&] { g->Populate(builder, frame); });
            }
        });
    }
}

int UiRenderer::Draw(Camera* camera, int width, int height) {
    if (!gl::Device::Available())
        return 0;
    GpuState& gpu = Gpu();
    UiBuilder& builder = gpu.builder;
    Build(camera, builder);
    if (builder.Indices().empty())
        return 0;
    gpu.Ensure();
    // Depth plays no part here: quads cover each other purely by index order.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 =
    // 0.75, where the colour factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(gpu.vao.id);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo.id);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(builder.Vertices().size() * sizeof(UiVertex)),
                 builder.Vertices().data(), GL_STREAM_DRAW);
    // No bind needed: the index buffer came with the vertex array, unlike the array buffer above.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(builder.Indices().size() * sizeof(uint32_t)),
                 builder.Indices().data(), GL_STREAM_DRAW);
    int draws = 0;
    gl::ShaderProgram* current = nullptr;
    for (const UiBatch& batch : builder.Batches()) {
        if (batch.indexCount == 0)
            continue;
        size_t which = 0;
        // Three textures pass 1 and 2 and stop at 4, giving the third program.
        while (kProgramSlots[which] < batch.textureCount)
            ++which;
        gl::ShaderProgram& program = gpu.programs[which];
        // Uniforms stay with their program, so they are set only on a switch.
        if (&program != current) {
            if (!program.Use())
                continue;
            current = &program;
            program.Set("u_screenSize", Vec2(static_cast<float>(width), static_cast<float>(height)));
            static const char* const samplers[UiBatch::MaxTextures] = {
                "u_tex0", "u_tex1", "u_tex2", "u_tex3", "u_tex4", "u_tex5", "u_tex6", "u_tex7"};
            for (int i = 0; i < kProgramSlots[which]; ++i)
                program.Set(samplers[i], i);
        }
        for (int i = 0; i < batch.textureCount; ++i)
            batch.textures[static_cast<size_t>(i)]->Bind(i);
        // The last argument is a byte offset into the index buffer: firstIndex 12 becomes 48.
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
            reinterpret_cast<const void*>(static_cast<uintptr_t>(batch.firstIndex) * sizeof(uint32_t)));
        ++draws;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    return draws;
}

}  // namespace engine
