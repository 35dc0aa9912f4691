# bash completion for infohost: commands, options, formats, bars, modules
# and their settings keys, and the instances of the configuration file.

# The instance sections of a configuration file.
_infohost_instances() {
    [ -r "$1" ] || return 0
    sed -n 's/^[[:space:]]*\[[[:space:]]*\([^]]*[^][:space:]]\)[[:space:]]*\].*/\1/p' "$1" |
        grep -v -i -x -e display -e network
}

_infohost() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=""
    [ "$COMP_CWORD" -gt 0 ] && prev=${COMP_WORDS[COMP_CWORD-1]}
    local commands="run check settings info example forget toggle help"
    local options="--config --once --demo --format --template --instance --celsius --fahrenheit --suffix
        --interval --store --info --help --version -c -f -h"
    local modules="sixcast daycast ratefeed obsfeed meteocast alertfeed ecbrates metarfeed metnocast"
    local config="${XDG_CONFIG_HOME:-$HOME/.config}/infohost/config.ini"
    local i command="" module=""
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            --config) config=${COMP_WORDS[i+1]} ;;
            --config=*) config=${COMP_WORDS[i]#--config=} ;;
        esac
        case ${COMP_WORDS[i-1]} in
            --config|--format|--template|--instance|--suffix|--interval) continue ;;
        esac
        case ${COMP_WORDS[i]} in
            -*) ;;
            run|check|settings|info|example|forget|toggle|help) [ -z "$command" ] && [ -z "$module" ] && command=${COMP_WORDS[i]} ;;
            *) [ -z "$module" ] && module=${COMP_WORDS[i]} ;;
        esac
    done
    config=${config/#\~/$HOME}

    case $prev in
        --config) COMPREPLY=($(compgen -f -- "$cur")); return 0 ;;
        --format) COMPREPLY=($(compgen -W "text json waybar i3bar i3blocks polybar" -- "$cur")); return 0 ;;
        --instance) COMPREPLY=($(compgen -W "$(_infohost_instances "$config")" -- "$cur")); return 0 ;;
        --template|--suffix|--interval) return 0 ;;
    esac
    if [ "$command" = example ] && [ -z "$module" ] && [[ $cur != -* ]]; then
        COMPREPLY=($(compgen -W "waybar i3bar i3blocks polybar conky" -- "$cur"))
        return 0
    fi
    if [ "$command" = help ]; then
        COMPREPLY=($(compgen -W "all" -- "$cur"))
        return 0
    fi
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return 0
    fi
    if [ -n "$module" ]; then # the module's settings keys
        local keys=""
        case ${module##*/} in
            sixcast|sixcast.so) keys="rp5.id=" ;;
            daycast|daycast.so) keys="wundgr.query= ICAO=" ;;
            ratefeed|ratefeed.so) keys="cbr.list=" ;;
            obsfeed|obsfeed.so) keys="ICAO=" ;;
            meteocast|meteocast.so) keys="latitude= longitude= place= days= hours= air= wind= pressure=" ;;
            alertfeed|alertfeed.so) keys="source= latitude= longitude= country= region= language= contact=" ;;
            ecbrates|ecbrates.so) keys="list= base=" ;;
            metarfeed|metarfeed.so) keys="ICAO=" ;;
            metnocast|metnocast.so) keys="latitude= longitude= days= hours= contact=" ;;
        esac
        [ "$command" = info ] && keys=""
        COMPREPLY=($(compgen -W "$keys" -- "$cur"))
        compopt -o nospace 2>/dev/null
        return 0
    fi
    case $command in
        check|settings) return 0 ;;
        forget) COMPREPLY=($(compgen -W "$(_infohost_instances "$config")" -- "$cur")) ;;
        info) COMPREPLY=($(compgen -W "$modules" -- "$cur") $(compgen -f -X '!*.so' -- "$cur")) ;;
        *) COMPREPLY=($(compgen -W "$([ -z "$command" ] && echo "$commands") $modules" -- "$cur")
                      $(compgen -f -X '!*.so' -- "$cur")) ;;
    esac
    return 0
}
complete -F _infohost infohost
