#include "highscores/highscores.h"

void reset_highscores()
{
    highscore_table = {};
}
