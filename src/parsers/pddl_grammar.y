/* The PDDL grammar: a pure LALR(1) parser whose actions build the parsed
 * problem in the reader's problem under construction.
 *
 * The stream is any sequence of domain and problem definitions, all feeding
 * one problem. Names are never looked up here: a type written by name becomes
 * a placeholder type and a name in an expression an unresolved symbol; the
 * name resolver binds them once the whole text is read. The order of the
 * rules fixes their numbers, which the debug trace shows.
 *
 * Every value lives in the reader's arena (see pddl_values.hpp), so the
 * actions never delete anything; errors go through the reader's
 * handle_error. Lists are right-recursive and hold their elements
 * last-written first: (and a b c) is the conjunction with the children c, b,
 * a, which condition_to_effect and the other consumers expect. */

%define api.pure full
%define api.prefix {dravo_pddl_parser_}
%define parse.trace
%locations
%expect 0

%parse-param {void* scanner} {dravo::PddlParser* reader}
%lex-param {void* scanner}

%code requires {
#include "parsers/pddl_values.hpp"
namespace dravo {
class PddlParser;
}
}

%code provides {
int dravo_pddl_parser_lex(DRAVO_PDDL_PARSER_STYPE* value, DRAVO_PDDL_PARSER_LTYPE* location,
                          void* scanner);
int dravo_pddl_parser_parse(void* scanner, dravo::PddlParser* reader);
int dravo_pddl_parser_get_lineno(void* scanner);
char* dravo_pddl_parser_get_text(void* scanner);
}

%code {
#include <string>

#include "core/decimal_text.hpp"
#include "core/environment.hpp"
#include "core/numbers.hpp"
#include "core/shown_text.hpp"
#include "expressions/expression_factory.hpp"
#include "model/model_factory.hpp"
#include "model/problem_instance.hpp"
#include "parsers/pddl_actions.hpp"
#include "parsers/pddl_parser.hpp"
#include "parsers/scanner_support.hpp"

using namespace dravo::pddl;
using dravo::NameUseKind;
using dravo::PddlDefinitionKind;
using dravo::shown_text;

namespace {

void dravo_pddl_parser_error(DRAVO_PDDL_PARSER_LTYPE*, void*, dravo::PddlParser* reader,
                             const char* message) {
  reader->handle_error(message);
}

// The next token, located at its line; its text, if any, passes into the
// reader's arena at once.
int read_token(dravo::PddlParser& reader, DRAVO_PDDL_PARSER_STYPE* value,
               DRAVO_PDDL_PARSER_LTYPE* location, void* scanner) {
  int token = dravo_pddl_parser_lex(value, location, scanner);
  location->first_line = location->last_line = dravo_pddl_parser_get_lineno(scanner);
  if (token == TK_UNKNOWN_CHARACTER) {
    const char* text = dravo_pddl_parser_get_text(scanner);
    reader.raise_error("Unknown character '" + dravo::printable_character(text[0]) + "'");
  }
  if (token == TK_IDENTIFIER || token == TK_PARAMETER || token == TK_NATURAL ||
      token == TK_RATIONAL || token == TK_UNKNOWN_REQUIREMENT) {
    reader.values().adopt(value->text);
  }
  if (token == TK_UNKNOWN_REQUIREMENT) {
    reader.raise_error("unknown requirement " + shown_text(*value->text));
  }
  if (token == TK_NATURAL || token == TK_RATIONAL) {
    if (std::string fault = dravo::digit_count_fault(*value->text); !fault.empty())
      reader.raise_error(fault);
  }
  return token;
}

}  // namespace

#undef yylex
#define yylex(value, location, scanner) read_token(*reader, value, location, scanner)

// The parser's stacks grow in the reader's arena, doubling each time and
// bounded by memory only: a right-recursive list (an initial state of many
// facts) keeps one stack entry per element until the list is complete.
#define yyoverflow(message, ss, ss_bytes, vs, vs_bytes, ls, ls_bytes, size)                 \
  do {                                                                                      \
    if (!reader->values().grow_parser_stacks(ss, vs, ls, (ss_bytes) / sizeof(**(ss)), size)) \
      reader->handle_error(message);                                                        \
  } while (0)

#define EF reader->expressions()
#define MF reader->models()
#define KEEP reader->values().make
}

%union {
  std::string* text;
  dravo::Node* node;
  dravo::pddl::NodeList* nodes;
  dravo::pddl::NameList* names;
  dravo::pddl::ParameterList* parameters;
  dravo::pddl::TypedNameList* typed_names;
  dravo::pddl::EitherList* alternatives;
}

%token <text> TK_IDENTIFIER 258 TK_PARAMETER 259 TK_NATURAL 260 TK_RATIONAL 261
%token TK_L_PARENTHESIS 262 TK_R_PARENTHESIS 263
%token TK_MINUS 264 TK_PLUS 265 TK_TIMES 266 TK_DIV 267
%token TK_LE 268 TK_GE 269 TK_GT 270 TK_LT 271 TK_EQUALS 272
%token TK_REQUIREMENTS 273 TK_TYPING 274 TK_FLUENTS 275 TK_UNCONTROLLABLE_DURATIVE_ACTIONS 276
%token TK_DURATIVE_ACTIONS 277 TK_STRIPS 278 TK_EQUALITY 279 TK_NEGATIVE_PRECONDITIONS 280
%token TK_DEFINE 281 TK_DOMAIN 282 TK_PROBLEM 283 TK_EITHER 284
%token TK_TYPES 285 TK_PREDICATES 286 TK_FUNCTIONS 287
%token TK_UNCONTROLLABLE_DURATIVE_ACTION 288 TK_DURATIVE_ACTION 289
%token TK_PARAMETERS 290 TK_DURATION 291 TK_CONDITION 292 TK_EFFECT 293 TK_DURATION_ANCHOR 294
%token TK_DOMAIN_REF 295 TK_OBJECTS 296 TK_INIT 297 TK_GOAL 298 TK_METRIC 299
%token TK_MINIMIZE 300 TK_TOTAL_TIME 301 TK_AT_START 302 TK_AT_END 303 TK_OVER_ALL 304
%token TK_AT 305 TK_AND 306 TK_OR 307 TK_NOT 308 TK_IMPLIES 309 TK_FALSE 310 TK_TRUE 311
%token TK_UNKNOWN_CHARACTER 312
%token <text> TK_UNKNOWN_REQUIREMENT 313

%nterm pddl_body pddl_domain pddl_domain_body pddl_domain_element
%nterm pddl_requirements pddl_requirements_list pddl_types
%nterm pddl_predicates pddl_predicate_decl_list pddl_functions pddl_function_decl_list
%nterm pddl_durative_action pddl_uncontrollable_durative_action
%nterm pddl_problem pddl_problem_body pddl_problem_element
%nterm pddl_domain_ref pddl_objects pddl_init pddl_goal pddl_metric
%nterm <parameters> pddl_formal_parameters_list
%nterm <names> pddl_parameter_list
%nterm <node> pddl_number pddl_expression pddl_init_expression
%nterm <nodes> pddl_expression_list pddl_init_expression_list
%nterm <typed_names> pddl_typed_names_list
%nterm <alternatives> pddl_either_list

%start pddl_body

%%

pddl_body:
    TK_L_PARENTHESIS TK_DEFINE pddl_domain TK_R_PARENTHESIS pddl_body {}
  | TK_L_PARENTHESIS TK_DEFINE pddl_problem TK_R_PARENTHESIS pddl_body {}
  | %empty {}
  ;

pddl_domain:
    TK_L_PARENTHESIS TK_DOMAIN TK_IDENTIFIER TK_R_PARENTHESIS pddl_domain_body {
      reader->note_definition(PddlDefinitionKind::domain, *$3, @3.first_line);
    }
  ;

pddl_domain_body:
    pddl_domain_element pddl_domain_body {}
  | %empty {}
  ;

pddl_domain_element:
    pddl_requirements {}
  | pddl_types {}
  | pddl_predicates {}
  | pddl_functions {}
  | pddl_durative_action {}
  | pddl_uncontrollable_durative_action {}
  ;

pddl_requirements:
    TK_L_PARENTHESIS TK_REQUIREMENTS pddl_requirements_list TK_R_PARENTHESIS {}
  ;

pddl_requirements_list:
    TK_TYPING pddl_requirements_list {}
  | TK_FLUENTS pddl_requirements_list {}
  | TK_UNCONTROLLABLE_DURATIVE_ACTIONS pddl_requirements_list {}
  | TK_DURATIVE_ACTIONS pddl_requirements_list {}
  | TK_STRIPS pddl_requirements_list {}
  | TK_EQUALITY pddl_requirements_list {}
  | TK_NEGATIVE_PRECONDITIONS pddl_requirements_list {}
  | %empty {}
  ;

pddl_types:
    TK_L_PARENTHESIS TK_TYPES pddl_typed_names_list TK_R_PARENTHESIS {
      declare_types(*reader, *$3);
    }
  ;

pddl_predicates:
    TK_L_PARENTHESIS TK_PREDICATES pddl_predicate_decl_list TK_R_PARENTHESIS {}
  ;

pddl_predicate_decl_list:
    TK_L_PARENTHESIS TK_IDENTIFIER pddl_formal_parameters_list TK_R_PARENTHESIS
    pddl_predicate_decl_list {
      const std::string name = reader->declare(NameUseKind::predicate, *$2, @2.first_line);
      reader->result()->add_fluent(MF.make_fluent(name, MF.make_boolean_type(), {}, *$3));
    }
  | %empty {}
  ;

pddl_functions:
    TK_L_PARENTHESIS TK_FUNCTIONS pddl_function_decl_list TK_R_PARENTHESIS {}
  ;

pddl_function_decl_list:
    TK_L_PARENTHESIS TK_IDENTIFIER pddl_formal_parameters_list TK_R_PARENTHESIS
    pddl_function_decl_list {
      const std::string name = reader->declare(NameUseKind::function, *$2, @2.first_line);
      reader->result()->add_fluent(MF.make_fluent(name, MF.make_rational_type(), {}, *$3));
    }
  | %empty {}
  ;

pddl_formal_parameters_list:
    pddl_parameter_list TK_MINUS TK_IDENTIFIER pddl_formal_parameters_list {
      reader->use_name(NameUseKind::type, *$3, @3.first_line);
      $$ = typed_parameters(*reader, *$1, MF.make_unresolved_type(*$3), *$4);
    }
  | pddl_parameter_list TK_MINUS TK_L_PARENTHESIS TK_EITHER pddl_either_list TK_R_PARENTHESIS
    pddl_formal_parameters_list {
      $$ = typed_parameters(*reader, *$1, either_type(*reader, *$5), *$7);
    }
  | %empty {
      reader->start_parameters();  // the groups before this are read from here on
      $$ = KEEP<ParameterList>();
    }
  ;

pddl_parameter_list:
    TK_PARAMETER { $$ = KEEP<NameList>(1, PddlVariable{*$1, @1.first_line}); }
  | TK_PARAMETER pddl_parameter_list { $$ = $2; $$->push_back({*$1, @1.first_line}); }
  ;

pddl_durative_action:
    TK_L_PARENTHESIS TK_DURATIVE_ACTION TK_IDENTIFIER
    TK_PARAMETERS TK_L_PARENTHESIS pddl_formal_parameters_list TK_R_PARENTHESIS
    TK_DURATION pddl_expression TK_CONDITION pddl_expression TK_EFFECT pddl_expression
    TK_R_PARENTHESIS {
      add_durative_action(*reader, *$3, @3.first_line, *$6, controllable_duration(*reader, $9),
                          {$11, @11.first_line}, $13);
      reader->note_duration(*$3, @9.first_line, $9);
      reader->forget_part_lines();
    }
  ;

pddl_uncontrollable_durative_action:
    TK_L_PARENTHESIS TK_UNCONTROLLABLE_DURATIVE_ACTION TK_IDENTIFIER
    TK_PARAMETERS TK_L_PARENTHESIS pddl_formal_parameters_list TK_R_PARENTHESIS
    TK_DURATION pddl_expression TK_CONDITION pddl_expression TK_EFFECT pddl_expression
    TK_R_PARENTHESIS {
      add_durative_action(*reader, *$3, @3.first_line, *$6,
                          uncontrollable_duration(*reader, $9), {$11, @11.first_line}, $13);
      reader->note_duration(*$3, @9.first_line, $9);
      reader->forget_part_lines();
    }
  ;

pddl_number:
    TK_RATIONAL { $$ = EF.make_rational_constant(dravo::rational_from_string(*$1)); }
  | TK_NATURAL { $$ = EF.make_rational_constant(natural_value(*$1)); }
  ;

pddl_expression:
    TK_L_PARENTHESIS TK_AND pddl_expression_list TK_R_PARENTHESIS { $$ = EF.make_and(*$3); }
  | TK_L_PARENTHESIS TK_OR pddl_expression_list TK_R_PARENTHESIS { $$ = EF.make_or(*$3); }
  | TK_L_PARENTHESIS TK_NOT pddl_expression TK_R_PARENTHESIS { $$ = EF.make_not($3); }
  | TK_L_PARENTHESIS TK_AT_START pddl_expression TK_R_PARENTHESIS {
      $$ = EF.make_temporal_expression(EF.make_point_interval(EF.make_start_anchor()), $3);
    }
  | TK_L_PARENTHESIS TK_AT_END pddl_expression TK_R_PARENTHESIS {
      $$ = EF.make_temporal_expression(EF.make_point_interval(EF.make_end_anchor()), $3);
    }
  | TK_L_PARENTHESIS TK_OVER_ALL pddl_expression TK_R_PARENTHESIS {
      dravo::Node* over_all = EF.make_open_interval(EF.make_start_anchor(), EF.make_end_anchor());
      $$ = EF.make_temporal_expression(over_all, $3);
    }
  | TK_L_PARENTHESIS TK_EQUALS pddl_expression pddl_expression TK_R_PARENTHESIS {
      reader->note_numeric($3, $4);
      $$ = EF.make_equals($3, $4);
    }
  | TK_L_PARENTHESIS TK_LE pddl_expression pddl_expression TK_R_PARENTHESIS {
      reader->note_numeric($3, $4);
      $$ = EF.make_le($3, $4);
    }
  | TK_L_PARENTHESIS TK_GE pddl_expression pddl_expression TK_R_PARENTHESIS {
      reader->note_numeric($3, $4);
      $$ = EF.make_ge($3, $4);
    }
  | TK_L_PARENTHESIS TK_LT pddl_expression pddl_expression TK_R_PARENTHESIS {
      reader->note_numeric($3, $4);
      $$ = EF.make_lt($3, $4);
    }
  | TK_L_PARENTHESIS TK_GT pddl_expression pddl_expression TK_R_PARENTHESIS {
      reader->note_numeric($3, $4);
      $$ = EF.make_gt($3, $4);
    }
  | TK_L_PARENTHESIS TK_PLUS pddl_expression_list TK_R_PARENTHESIS {
      reader->note_numeric(*$3);
      $$ = EF.make_plus(*$3);
    }
  | TK_L_PARENTHESIS TK_TIMES pddl_expression_list TK_R_PARENTHESIS {
      reader->note_numeric(*$3);
      $$ = EF.make_times(*$3);
    }
  | TK_L_PARENTHESIS TK_MINUS pddl_expression pddl_expression TK_R_PARENTHESIS {
      reader->note_numeric($3, $4);
      $$ = EF.make_minus($3, $4);
    }
  | TK_L_PARENTHESIS TK_DIV pddl_expression pddl_expression TK_R_PARENTHESIS {
      reader->note_numeric($3, $4);
      $$ = EF.make_div($3, $4);
    }
  | TK_TRUE { $$ = EF.make_boolean_constant(true); }
  | TK_FALSE { $$ = EF.make_boolean_constant(false); }
  | TK_PARAMETER {
      reader->use_variable(*$1, @1.first_line);
      $$ = EF.make_unresolved_symbol(*$1, {});
    }
  | TK_IDENTIFIER {
      reader->use_name(NameUseKind::object, *$1, @1.first_line);
      $$ = EF.make_unresolved_symbol(*$1, {});
      reader->note_application(@1.first_line, $$, true);
    }
  | TK_DURATION_ANCHOR { $$ = EF.make_duration_anchor(); }
  | pddl_number { $$ = $1; }
  | TK_L_PARENTHESIS TK_IDENTIFIER pddl_expression_list TK_R_PARENTHESIS {
      reader->use_name(NameUseKind::predicate, *$2, @2.first_line);
      $$ = EF.make_unresolved_symbol(*$2, written_order(*$3));
      reader->note_application(@2.first_line, $$);
    }
  ;

pddl_expression_list:
    pddl_expression pddl_expression_list {
      $$ = $2;
      $$->push_back($1);
      reader->note_part_line($1, @1.first_line);
    }
  | %empty { $$ = KEEP<NodeList>(); }
  ;

pddl_init_expression_list:
    pddl_init_expression pddl_init_expression_list {
      $$ = $2;
      $$->push_back($1);
      reader->note_part_line($1, @1.first_line);
    }
  | %empty { $$ = KEEP<NodeList>(); }
  ;

pddl_init_expression:
    pddl_expression { $$ = $1; }
  | TK_L_PARENTHESIS TK_AT pddl_number pddl_expression TK_R_PARENTHESIS {
      $$ = EF.make_temporal_expression(EF.make_point_interval($3), $4);
    }
  ;

pddl_problem:
    TK_L_PARENTHESIS TK_PROBLEM TK_IDENTIFIER TK_R_PARENTHESIS pddl_problem_body {
      reader->note_definition(PddlDefinitionKind::problem, *$3, @3.first_line);
    }
  ;

pddl_problem_body:
    pddl_problem_element pddl_problem_body {}
  | %empty {}
  ;

pddl_problem_element:
    pddl_domain_ref {}
  | pddl_objects {}
  | pddl_init {}
  | pddl_goal {}
  | pddl_metric {}
  ;

pddl_domain_ref:
    TK_L_PARENTHESIS TK_DOMAIN_REF TK_IDENTIFIER TK_R_PARENTHESIS {
      reader->note_definition(PddlDefinitionKind::domain_reference, *$3, @3.first_line);
    }
  ;

pddl_objects:
    TK_L_PARENTHESIS TK_OBJECTS pddl_typed_names_list TK_R_PARENTHESIS {
      add_objects(*reader, *$3);
    }
  ;

pddl_either_list:
    TK_IDENTIFIER pddl_either_list {
      reader->use_name(NameUseKind::type, *$1, @1.first_line);
      $$ = $2;
      $$->push_back(MF.make_unresolved_type(*$1));
    }
  | %empty { $$ = KEEP<EitherList>(); }
  ;

pddl_typed_names_list:
    TK_IDENTIFIER pddl_typed_names_list {
      $$ = $2; $$->push_back({nullptr, *$1, @1.first_line});
    }
  | TK_MINUS TK_IDENTIFIER pddl_typed_names_list {
      std::string name = *$2;
      reader->use_name(NameUseKind::type, name, @2.first_line);
      $$ = $3;
      $$->push_back({MF.make_unresolved_type(name), *$2, @2.first_line});
    }
  | %empty { $$ = KEEP<TypedNameList>(); }
  ;

pddl_init:
    TK_L_PARENTHESIS TK_INIT pddl_init_expression_list TK_R_PARENTHESIS {
      add_initial_state(*reader, *$3, @2.first_line);
      reader->forget_part_lines();
    }
  ;

pddl_goal:
    TK_L_PARENTHESIS TK_GOAL { reader->forget_part_lines(); } pddl_expression TK_R_PARENTHESIS {
      add_goal(*reader, $4, @4.first_line);
      reader->forget_part_lines();
    }
  ;

pddl_metric:
    TK_L_PARENTHESIS TK_METRIC TK_MINIMIZE TK_L_PARENTHESIS TK_TOTAL_TIME TK_R_PARENTHESIS
    TK_R_PARENTHESIS {}
  ;

%%
