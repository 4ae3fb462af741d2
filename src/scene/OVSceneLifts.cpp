// The two lift scripts: they trace to the engine console, not to the game log.

#include "engine/core/Console.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "scene/OVSceneScripts.h"

namespace {

void Console(const char* line) { engine::Console::Log(line); }

// The agent on the rigid body's object, or null.
engine::NavMeshAgent* AgentOf(engine::Rigidbody* body) {
    return body ? body->GetGameObject()->GetComponent<engine::NavMeshAgent>() : nullptr;
}

}  // namespace

// Hands the rider from navigation to physics: the agent is switched off so that it no longer
// steers the object, and the body becomes dynamic. Bodies without an agent are ignored, and a
// later rider replaces the one remembered.
void elevator::OnTriggerEnter(engine::Collider& other) {
    engine::Rigidbody* body = other.attachedRigidbody();
    engine::NavMeshAgent* agent = AgentOf(body);
    if (!agent) return;
    agent->SetEnabled(false);
    body->isKinematic = false;
    Console("elevator");
    user = body->GetGameObject();
}

// Only ends the carrying; the agent stays off until the body enters an elevatorquit trigger.
void elevator::OnTriggerExit(engine::Collider& other) {
    if (!AgentOf(other.attachedRigidbody())) return;
    Console("elevator exit");
    user = nullptr;
}

void elevator::Update() {
    const engine::Vector3 pos = GetTransform()->position();
    if (engine::GameObject* rider = user.Get()) {
        engine::Transform* t = rider->GetTransform();
        engine::Vector3 p = t->position();
        // Only the horizontal movement is passed on: a lift going from x 3.0 to 3.2 moves its
        // rider by 0.2, and the rider's height is left alone.
        p.x += pos.x - lastPos.x;
        p.z += pos.z - lastPos.z;
        t->SetPosition(p);
    }
    // Kept up to date without a rider too, so that a new one is moved by a single frame's step.
    lastPos = pos;
}

void elevatorquit::OnTriggerEnter(engine::Collider& other) {
    engine::Rigidbody* body = other.attachedRigidbody();
    if (!body) return;
    Console("elevatorquit");
    if (engine::NavMeshAgent* agent = AgentOf(body)) {
        agent->SetEnabled(true);
        body->isKinematic = true;
    }
}
