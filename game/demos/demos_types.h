#pragma once
// Makes the demonstration components nameable in content files.
namespace dangle {
void RegisterDemoTypes();
}
