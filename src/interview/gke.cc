#include "interview/gke.h"

int gkeYAML(Console&, const InterviewFlags&) { return 0; }
