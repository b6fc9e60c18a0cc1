/* The ANML grammar: a pure LALR(1) parser whose actions build the parsed
 * problem in the reader's problem under construction.
 *
 * Names are never looked up here: a type written by name becomes a
 * placeholder type and a name in an expression an unresolved symbol; the name
 * resolver binds them once the whole text is read. The order of the rules
 * fixes their numbers, which the debug trace shows: adding or moving a rule
 * renumbers every rule after it.
 *
 * Every value lives in the reader's arena (see anml_values.hpp), so the
 * actions never delete anything; errors go through the reader's handle_error.
 * Arithmetic groups to the left (a - b - c is (a - b) - c); the Boolean
 * connectives group to the right. */

%define api.pure full
%define api.prefix {dravo_anml_parser_}
%define parse.trace
%locations
%expect 0

%parse-param {void* scanner} {dravo::AnmlParser* reader}
%lex-param {void* scanner}

%code requires {
#include "parsers/anml_values.hpp"
namespace dravo {
class AnmlParser;
}
}

%code provides {
int dravo_anml_parser_lex(DRAVO_ANML_PARSER_STYPE* value, DRAVO_ANML_PARSER_LTYPE* location,
                          void* scanner);
}

%code {
#include <string>

#include "core/decimal_text.hpp"
#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "model/model_factory.hpp"
#include "model/problem_instance.hpp"
#include "parsers/anml_actions.hpp"
#include "parsers/anml_parser.hpp"

using namespace dravo::anml;

namespace {

void dravo_anml_parser_error(DRAVO_ANML_PARSER_LTYPE*, void*, dravo::AnmlParser* reader,
                             const char* message) {
  reader->handle_error(message);
}

// The next token; its text, if any, passes into the reader's arena at once,
// and the reader follows the nesting of braces.
int read_token(dravo::AnmlParser& reader, DRAVO_ANML_PARSER_STYPE* value,
               DRAVO_ANML_PARSER_LTYPE* location, void* scanner) {
  int token = dravo_anml_parser_lex(value, location, scanner);
  switch (token) {
    case TK_IDENTIFIER: case TK_NATURAL: case TK_RATIONAL: case TK_STRING:
      reader.values().adopt(value->text);
      break;
    case TK_WITH: case TK_FORALL:
      reader.expect_body();
      break;
    case TK_L_BRACE:
      reader.open_brace();
      break;
    case TK_R_BRACE:
      reader.close_brace();
      break;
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
// bounded by memory only: long right-recursive lists (statements of a body or
// a goal) keep one stack entry per element until the list is complete.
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
  bool flag;
  dravo::anml::NodeList* nodes;
  dravo::anml::StatementList* statements;
  DravoStatementSupport* statement;
  dravo::anml::NameList* names;
  dravo::anml::ParameterList* parameters;
  dravo::anml::BaseTypeList* bases;
  dravo::anml::AnnotationList* annotations;
  dravo::anml::InstanceList* instances;
  dravo::anml::TypePtr* type;
  dravo::anml::UserTypePtr* user_type;
  dravo::anml::FluentPtr* fluent;
  dravo::anml::ConstantPtr* constant;
  dravo::anml::ActionPtr* action;
}

%token TK_EOF 258
%token <text> TK_IDENTIFIER 259 TK_NATURAL 260 TK_RATIONAL 261 TK_STRING 262
%token TK_L_BRACE 263 TK_R_BRACE 264 TK_L_BRACKET 265 TK_R_BRACKET 266
%token TK_L_PARENTHESIS 267 TK_R_PARENTHESIS 268
%token TK_ACTION 269 TK_PROCESS 270 TK_TYPE 271 TK_INSTANCE 272 TK_GOAL 273 TK_CONTAINS 274
%token TK_ASSIGN 275 TK_INCREASE 276 TK_DECREASE 277 TK_IN_ASSIGN 278
%token TK_COMMA 279 TK_SEMI 280 TK_DOT 281 TK_COLON 282 TK_FORALL 283 TK_ANNOTATION 284
%token TK_SET 285 TK_BOOLEAN 286 TK_INTEGER 287 TK_FLOAT 288 TK_FLUENT 289 TK_CONSTANT 290
%token TK_WITH 291 TK_SQRT 292 TK_MINUS 293 TK_PLUS 294 TK_TIMES 295 TK_DIV 296
%token TK_IN 297 TK_SUBSET 298 TK_UNION 299 TK_INTERSECTION 300 TK_DIFFERENCE 301
%token TK_ALL 302 TK_START 303 TK_END 304 TK_DURATION 305 TK_TIME 306
%token TK_AND 307 TK_OR 308 TK_XOR 309 TK_NOT 310 TK_IMPLIES 311 TK_FALSE 312 TK_TRUE 313
%token TK_LE 314 TK_GE 315 TK_GT 316 TK_LT 317 TK_EQUALS 318 TK_NOT_EQUALS 319

%nterm anml_body anml_stmt goal_decl goal_body
%nterm <statements> action_body class_body
%nterm <statement> class_stmt
%nterm <user_type> type_decl
%nterm <bases> opt_inheritance_list
%nterm <instances> instance_decl
%nterm <names> identifier_list
%nterm <fluent> fluent_decl
%nterm <constant> constant_decl
%nterm <annotations> annotation_list
%nterm <type> type_ref primitive_type
%nterm <node> integer_const float_const
%nterm <flag> boolean_const
%nterm <action> action_decl
%nterm <parameters> parameter_list
%nterm <nodes> expression_list expression_block_body expression_block
%nterm <node> timed_expression interval temporal_expression assignment_expression
%nterm <node> in_assignment_expression forall_expression fluent_ref expression
%nterm <node> boolean_expression xor_expression or_expression and_expression batom_expression
%nterm <node> arithmetic_expression times_expression arithmetic_atom_expression

%start anml_body

%%

anml_body:
    anml_stmt TK_SEMI anml_body {}
  | %empty {}
  ;

anml_stmt:
    type_decl { reader->result()->add_user_type(*$1); }
  | fluent_decl { reader->result()->add_fluent(*$1); }
  | fluent_decl TK_ASSIGN expression { add_initial_fluent_value(*reader, *$1, $3); }
  | constant_decl { reader->result()->add_constant(*$1); }
  | constant_decl TK_ASSIGN expression { add_constant_initialisation(*reader, *$1, $3); }
  | action_decl { reader->result()->add_action(*$1); }
  | timed_expression { reader->result()->add_expression($1); }
  | expression_block { add_statements(*reader, *$1); }
  | instance_decl { for (const auto& instance : *$1) reader->result()->add_instance(instance); }
  | goal_decl {}
  | TK_ANNOTATION TK_L_PARENTHESIS annotation_list TK_R_PARENTHESIS {
      apply_problem_annotation(*reader, *$3);
    }
  ;

goal_decl:
    TK_GOAL timed_expression { reader->result()->add_expression($2); }
  | TK_GOAL expression_block { add_statements(*reader, *$2); }
  | TK_GOAL TK_L_BRACE goal_body TK_R_BRACE {}
  ;

goal_body:
    expression_block TK_SEMI goal_body { add_statements(*reader, *$1); }
  | timed_expression TK_SEMI goal_body { reader->result()->add_expression($1); }
  | expression_block TK_SEMI { add_statements(*reader, *$1); }
  | timed_expression TK_SEMI { reader->result()->add_expression($1); }
  ;

action_body:
    expression_block TK_SEMI action_body { $$ = $3; prepend_expressions(*$$, *$1); }
  | timed_expression TK_SEMI action_body { $$ = $3; $$->push_front({.expression = $1}); }
  | in_assignment_expression TK_SEMI action_body {
      $$ = $3; $$->push_front({.expression = $1});
    }
  | %empty { $$ = KEEP<StatementList>(); }
  ;

class_body:
    class_stmt TK_SEMI class_body { $$ = $3; $$->push_front(std::move(*$1)); }
  | %empty { $$ = KEEP<StatementList>(); }
  ;

class_stmt:
    type_decl { $$ = KEEP<DravoStatementSupport>(DravoStatementSupport{.user_type = *$1}); }
  | fluent_decl { $$ = KEEP<DravoStatementSupport>(DravoStatementSupport{.fluent = *$1}); }
  | constant_decl { $$ = KEEP<DravoStatementSupport>(DravoStatementSupport{.constant = *$1}); }
  | action_decl { $$ = KEEP<DravoStatementSupport>(DravoStatementSupport{.action = *$1}); }
  ;

type_decl:
    TK_TYPE TK_IDENTIFIER opt_inheritance_list {
      $$ = KEEP<UserTypePtr>(
          dravo_anml_parser_user_type(reader->environment(), *$2, *$3, StatementList()));
    }
  | TK_TYPE TK_IDENTIFIER opt_inheritance_list TK_WITH TK_L_BRACE class_body TK_R_BRACE {
      $$ = KEEP<UserTypePtr>(dravo_anml_parser_user_type(reader->environment(), *$2, *$3, *$6));
      adopt_kept_action_costs(*reader, *$$, *$6);
    }
  ;

opt_inheritance_list:
    TK_LT TK_IDENTIFIER opt_inheritance_list { $$ = $3; $$->push_front(MF.make_unresolved_type(*$2)); }
  | %empty { $$ = KEEP<BaseTypeList>(); }
  ;

instance_decl:
    TK_INSTANCE type_ref identifier_list { $$ = make_instances(*reader, *$2, *$3); }
  ;

identifier_list:
    TK_IDENTIFIER { $$ = KEEP<NameList>(1, *$1); }
  | TK_IDENTIFIER TK_COMMA identifier_list { $$ = $3; $$->push_front(*$1); }
  ;

fluent_decl:
    TK_FLUENT type_ref TK_IDENTIFIER { $$ = KEEP<FluentPtr>(MF.make_fluent(*$3, *$2, {}, {})); }
  | TK_FLUENT type_ref TK_IDENTIFIER TK_L_PARENTHESIS parameter_list TK_R_PARENTHESIS {
      $$ = KEEP<FluentPtr>(MF.make_fluent(*$3, *$2, {}, in_order($5)));
    }
  ;

constant_decl:
    TK_CONSTANT type_ref TK_IDENTIFIER {
      $$ = KEEP<ConstantPtr>(MF.make_constant(*$3, *$2, {}, {}, {}));
    }
  | TK_CONSTANT type_ref TK_IDENTIFIER TK_L_PARENTHESIS parameter_list TK_R_PARENTHESIS {
      $$ = KEEP<ConstantPtr>(MF.make_constant(*$3, *$2, {}, in_order($5), {}));
    }
  ;

annotation_list:
    TK_STRING { $$ = KEEP<AnnotationList>(1, ExprOrString{.is_string = true, .text = *$1}); }
  | expression { $$ = KEEP<AnnotationList>(1, ExprOrString{.expression = $1}); }
  | annotation_list TK_COMMA TK_STRING {
      $$ = $1; $$->push_back({.is_string = true, .text = *$3});
    }
  | annotation_list TK_COMMA expression { $$ = $1; $$->push_back({.expression = $3}); }
  ;

type_ref:
    primitive_type { $$ = $1; }
  | TK_SET TK_L_PARENTHESIS type_ref TK_R_PARENTHESIS { $$ = KEEP<TypePtr>(MF.make_set_type(*$3)); }
  | TK_IDENTIFIER { $$ = KEEP<TypePtr>(MF.make_unresolved_type(*$1)); }
  ;

primitive_type:
    TK_BOOLEAN { $$ = KEEP<TypePtr>(MF.make_boolean_type()); }
  | TK_INTEGER { $$ = KEEP<TypePtr>(MF.make_integer_type()); }
  | TK_INTEGER TK_L_BRACKET integer_const TK_COMMA integer_const TK_R_BRACKET {
      $$ = KEEP<TypePtr>(bounded_integer_type(*reader, $3, $5));
    }
  | TK_FLOAT { $$ = KEEP<TypePtr>(MF.make_rational_type()); }
  | TK_FLOAT TK_L_BRACKET float_const TK_COMMA float_const TK_R_BRACKET {
      $$ = KEEP<TypePtr>(bounded_rational_type(*reader, $3, $5));
    }
  ;

integer_const:
    /* Digits are decimal: integer(text) would read 010 as octal 8 and refuse 08. */
    TK_NATURAL { $$ = EF.make_integer_constant(dravo::rational_from_string(*$1).numerator()); }
  | TK_MINUS TK_NATURAL {
      $$ = EF.make_integer_constant(dravo::rational_from_string("-" + *$2).numerator());
    }
  ;

float_const:
    integer_const { $$ = $1; }
  | TK_RATIONAL { $$ = EF.make_rational_constant(dravo::rational_from_string(*$1)); }
  | TK_MINUS TK_RATIONAL {
      $$ = EF.make_rational_constant(dravo::rational(-1) * dravo::rational_from_string(*$2));
    }
  ;

boolean_const:
    TK_TRUE { $$ = true; }
  | TK_FALSE { $$ = false; }
  ;

action_decl:
    TK_ACTION TK_IDENTIFIER TK_L_PARENTHESIS parameter_list TK_R_PARENTHESIS TK_L_BRACE action_body TK_R_BRACE {
      $$ = KEEP<ActionPtr>(make_action(*reader, *$2, false, *$4, *$7));
    }
  | TK_ACTION TK_IDENTIFIER TK_L_PARENTHESIS parameter_list TK_R_PARENTHESIS TK_ANNOTATION TK_L_PARENTHESIS annotation_list TK_R_PARENTHESIS TK_L_BRACE action_body TK_R_BRACE {
      $$ = KEEP<ActionPtr>(make_action(*reader, *$2, false, *$4, *$11));
      apply_action_annotation(*reader, *$$, *$8);
    }
  | TK_PROCESS TK_IDENTIFIER TK_L_PARENTHESIS parameter_list TK_R_PARENTHESIS TK_L_BRACE action_body TK_R_BRACE {
      $$ = KEEP<ActionPtr>(make_action(*reader, *$2, true, *$4, *$7));
    }
  ;

parameter_list:
    type_ref TK_IDENTIFIER { $$ = KEEP<ParameterList>(1, new_parameter(*$2, *$1)); }
  | type_ref TK_IDENTIFIER TK_COMMA parameter_list { $$ = $4; $$->push_front(new_parameter(*$2, *$1)); }
  | %empty { $$ = KEEP<ParameterList>(); }
  ;

expression_list:
    boolean_expression { $$ = KEEP<NodeList>(1, $1); }
  | TK_TIMES { $$ = KEEP<NodeList>(1, EF.make_unresolved_symbol("*", {})); }
  | boolean_expression TK_COMMA expression_list { $$ = $3; $$->push_front($1); }
  ;

expression_block_body:
    expression TK_SEMI { $$ = KEEP<NodeList>(1, $1); }
  | expression TK_SEMI expression_block_body { $$ = $3; $$->push_front($1); }
  ;

expression_block:
    interval TK_L_BRACE expression_block_body TK_R_BRACE { $$ = qualify_block(*reader, $1, *$3); }
  ;

timed_expression:
    interval expression { $$ = EF.make_temporal_expression($1, $2); }
  | expression { $$ = $1; }
  ;

interval:
    TK_L_BRACKET temporal_expression TK_COMMA temporal_expression TK_R_BRACKET {
      $$ = EF.make_closed_interval($2, $4);
    }
  | TK_L_BRACKET temporal_expression TK_COMMA temporal_expression TK_R_PARENTHESIS {
      $$ = EF.make_right_open_interval($2, $4);
    }
  | TK_L_PARENTHESIS temporal_expression TK_COMMA temporal_expression TK_R_BRACKET {
      $$ = EF.make_left_open_interval($2, $4);
    }
  | TK_L_PARENTHESIS temporal_expression TK_COMMA temporal_expression TK_R_PARENTHESIS {
      $$ = EF.make_open_interval($2, $4);
    }
  | TK_L_BRACKET TK_ALL TK_R_BRACKET {
      $$ = EF.make_closed_interval(EF.make_start_anchor(), EF.make_end_anchor());
    }
  | TK_L_PARENTHESIS TK_ALL TK_R_PARENTHESIS {
      $$ = EF.make_open_interval(EF.make_start_anchor(), EF.make_end_anchor());
    }
  | TK_L_BRACKET temporal_expression TK_R_BRACKET { $$ = EF.make_point_interval($2); }
  | interval TK_CONTAINS { $$ = EF.make_contains($1, nullptr, ""); }
  | interval TK_CONTAINS TK_L_BRACKET arithmetic_expression TK_R_BRACKET {
      $$ = EF.make_contains($1, $4, "");
    }
  | interval TK_IDENTIFIER TK_COLON { $$ = label_qualifier(*reader, $1, *$2); }
  ;

temporal_expression:
    arithmetic_expression { $$ = $1; }
  ;

assignment_expression:
    fluent_ref TK_ASSIGN expression { $$ = EF.make_assign($1, $3); }
  | fluent_ref TK_INCREASE expression { $$ = EF.make_increase($1, $3); }
  | fluent_ref TK_DECREASE expression { $$ = EF.make_decrease($1, $3); }
  | TK_DURATION TK_ASSIGN arithmetic_expression { $$ = EF.make_assign(EF.make_duration_anchor(), $3); }
  ;

in_assignment_expression:
    TK_DURATION TK_IN_ASSIGN TK_L_BRACKET temporal_expression TK_COMMA temporal_expression TK_R_BRACKET {
      $$ = EF.make_in_assign(EF.make_duration_anchor(), EF.make_closed_interval($4, $6));
    }
  ;

forall_expression:
    TK_FORALL TK_L_PARENTHESIS parameter_list TK_R_PARENTHESIS TK_L_BRACE action_body TK_R_BRACE {
      $$ = make_forall(*reader, *$3, *$6);
    }
  ;

fluent_ref:
    TK_IDENTIFIER { $$ = EF.make_unresolved_symbol(*$1, {}); }
  | fluent_ref TK_DOT TK_IDENTIFIER { $$ = EF.make_scoping($1, EF.make_unresolved_symbol(*$3, {})); }
  | TK_IDENTIFIER TK_L_PARENTHESIS expression_list TK_R_PARENTHESIS {
      $$ = EF.make_unresolved_symbol(*$1, in_order($3));
    }
  | fluent_ref TK_DOT TK_IDENTIFIER TK_L_PARENTHESIS expression_list TK_R_PARENTHESIS {
      $$ = EF.make_scoping($1, EF.make_unresolved_symbol(*$3, in_order($5)));
    }
  | TK_START TK_L_PARENTHESIS TK_IDENTIFIER TK_R_PARENTHESIS { $$ = EF.make_label_reference(*$3); }
  ;

expression:
    boolean_expression { $$ = $1; }
  | assignment_expression { $$ = $1; }
  | forall_expression { $$ = $1; }
  ;

boolean_expression:
    xor_expression TK_IMPLIES boolean_expression { $$ = EF.make_imply($1, $3); }
  | xor_expression { $$ = $1; }
  ;

xor_expression:
    or_expression TK_XOR xor_expression { $$ = make_xor(*reader, $1, $3); }
  | or_expression { $$ = $1; }
  ;

or_expression:
    and_expression TK_OR or_expression { $$ = EF.make_or($1, $3); }
  | and_expression { $$ = $1; }
  ;

and_expression:
    batom_expression TK_AND and_expression { $$ = EF.make_and($1, $3); }
  | batom_expression { $$ = $1; }
  ;

batom_expression:
    TK_NOT batom_expression { $$ = EF.make_not($2); }
  | arithmetic_expression TK_LT arithmetic_expression { $$ = EF.make_lt($1, $3); }
  | arithmetic_expression TK_LE arithmetic_expression { $$ = EF.make_le($1, $3); }
  | arithmetic_expression TK_GT arithmetic_expression { $$ = EF.make_gt($1, $3); }
  | arithmetic_expression TK_GE arithmetic_expression { $$ = EF.make_ge($1, $3); }
  | arithmetic_expression TK_EQUALS arithmetic_expression { $$ = EF.make_equals($1, $3); }
  | arithmetic_expression TK_NOT_EQUALS arithmetic_expression {
      $$ = EF.make_not(EF.make_equals($1, $3));
    }
  | arithmetic_expression TK_IN arithmetic_expression { $$ = EF.make_in($1, $3); }
  | arithmetic_expression TK_SUBSET arithmetic_expression { $$ = EF.make_subset($1, $3); }
  | arithmetic_expression TK_UNION arithmetic_expression { $$ = EF.make_union($1, $3); }
  | arithmetic_expression TK_INTERSECTION arithmetic_expression {
      $$ = EF.make_intersection($1, $3);
    }
  | arithmetic_expression TK_DIFFERENCE arithmetic_expression { $$ = EF.make_difference($1, $3); }
  | arithmetic_expression { $$ = $1; }
  ;

arithmetic_expression:
    arithmetic_expression TK_PLUS times_expression { $$ = EF.make_plus($1, $3); }
  | arithmetic_expression TK_MINUS times_expression { $$ = EF.make_minus($1, $3); }
  | times_expression { $$ = $1; }
  ;

times_expression:
    times_expression TK_TIMES arithmetic_atom_expression { $$ = EF.make_times($1, $3); }
  | times_expression TK_DIV arithmetic_atom_expression { $$ = EF.make_div($1, $3); }
  | arithmetic_atom_expression { $$ = $1; }
  ;

arithmetic_atom_expression:
    float_const { $$ = $1; }
  | boolean_const { $$ = EF.make_boolean_constant($1); }
  | fluent_ref { $$ = $1; }
  | TK_MINUS fluent_ref { $$ = EF.make_unary_minus($2); }
  | TK_START { $$ = EF.make_start_anchor(); }
  | TK_END { $$ = EF.make_end_anchor(); }
  | TK_DURATION { $$ = EF.make_duration_anchor(); }
  | TK_TIME { $$ = EF.make_time_anchor(); }
  | TK_L_PARENTHESIS expression TK_R_PARENTHESIS { $$ = $2; }
  | TK_L_BRACE expression_list TK_R_BRACE { $$ = EF.make_set_constant(in_order($2)); }
  | TK_L_BRACE TK_R_BRACE { $$ = EF.make_set_constant({}); }
  | TK_SQRT TK_L_PARENTHESIS arithmetic_expression TK_COMMA arithmetic_expression TK_R_PARENTHESIS {
      $$ = EF.make_sqrt($3, $5);
    }
  ;

%%
