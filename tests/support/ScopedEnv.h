// Sets an environment variable for the life of the guard and puts the previous
// value (or its absence) back afterwards.
#pragma once

#include <optional>
#include <string>

class TScopedEnv {
public:
    TScopedEnv(std::string name, const std::string& value);
    ~TScopedEnv();
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;

private:
    std::string FName;
    std::optional<std::string> FPrevious;
};
