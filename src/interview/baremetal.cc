#include "interview/baremetal.h"

int baremetalYAML(Console&, const InterviewFlags&) { return 0; }
