/*
 * Appends outgoing neighbours by address; only the overload taking a distance records a length.
 */
#include "game/graph/node.h"

namespace dangle {

void Node::AddConnectedNode(Node& node) { connedtedNodes.push_back(&node); }

void Node::AddConnectedNode(Node& node, float distance) {
    connedtedNodes.push_back(&node);
    distances.push_back(distance);
}

}  // namespace dangle
