/*
 * Makes English the edition of the program it is built into.
 */
#include "Texts.h"

const pelto::Edition pelto::kBuildEdition = pelto::Edition::English;
