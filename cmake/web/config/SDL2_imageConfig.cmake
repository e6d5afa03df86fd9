# The web build made the SDL2_image targets already (cmake/web/WebDependencies.cmake).
