#pragma once
// `parapap save ...`: look into save files, make them from descriptions, check them.
#include <filesystem>
#include <string>
#include <vector>

// `args` are the words after "save":
//   decode FILE                    the record as its description JSON
//   encode DESCRIPTION.json OUT    the save file a description stands for
//   check FILE                     exit 0 and a summary when FILE decodes, else 1 and why
//   show [--json]                  the save of `dataDir`: balance, buses, bodies, tunes, levels
//   help                           the commands
// Returns the exit code: 0 done, 1 the input cannot be used, 2 bad arguments.
int RunSaveTool(const std::vector<std::string>& args, const std::filesystem::path& dataDir);
