#pragma once

#include <exception>
#include <string>

// The class name of an error, for the report that ends a run.
std::string ErrorKind(const std::exception& error);
