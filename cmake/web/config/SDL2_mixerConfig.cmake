# The web build made the SDL2_mixer targets already (cmake/web/WebDependencies.cmake).
